#pragma once

#include "core/json.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace YAML {
class Node;
}

namespace hv {

/// Separates a leading machine payload (a web-search result) from the prose after it.
inline constexpr QStringView kContentSeparator = u"<<<CONTENT_SEPARATOR>>>";

/// A UI block found in an answer, with the text before and after it (both trimmed).
struct _HvUiExtractResult {
  std::optional<Json> map;
  QString before;
  QString after;
  bool operator==(const _HvUiExtractResult&) const = default;
};

/// A plan execution proposal found in an answer, with the text around it (trimmed).
struct _ProposalExtractResult {
  std::optional<Json> map;
  QString before;
  QString after;
  bool operator==(const _ProposalExtractResult&) const = default;
};

/// What an answer shows: markdown alone, or one structured payload with the text around it.
struct AnswerDecision {
  enum class Kind { Markdown, Ui, Plan, WebSearch };
  Kind kind = Kind::Markdown;
  /// The UI map, the proposal or the web-search payload; null for markdown.
  Json payload;
  /// Ui and Plan: the text before the block.
  QString before;
  /// Ui and Plan: the text after the block; WebSearch: the prose after the payload.
  QString after;

  bool operator==(const AnswerDecision&) const = default;
};

/// YAML converted to plain values went past its limits (deeper than 64 levels or more
/// than 10,000 nodes, as aliases of aliases can make it).
class YamlLimitError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A parsed YAML node as plain JSON values: mappings become objects (keys in their text
/// form, in document order), sequences arrays; plain scalars take the type the YAML core
/// schema gives them (null, bool, integer, float), quoted ones stay text. Throws
/// YamlLimitError past its limits.
[[nodiscard]] Json _yamlToPlain(const YAML::Node& node);

namespace answer_payloads {

/// The index just past the closing brace of the JSON object that opens at index 0 of `s`,
/// or -1. Counts braces outside strings; a backslash escapes the next character anywhere.
[[nodiscard]] qsizetype findJsonEnd(QStringView s);

/// The part of an answer before its first content separator (all of it without one).
[[nodiscard]] QStringView beforeSeparator(QStringView text);

/// JSON text decoded to an object through the app's JSON entry point; nothing otherwise.
[[nodiscard]] std::optional<Json> decodeObject(QStringView text);
/// Whether `map` has the text "__type" equal to `type`.
[[nodiscard]] bool hasType(const Json& map, std::string_view type);
/// Whether the UI kit draws `map` (HvUiNode::fromJson accepts it).
[[nodiscard]] bool drawable(const Json& map);
/// A JSON UI block: "__type" "hv_ui" and drawable.
[[nodiscard]] bool isUiBlock(const Json& map);
/// A fenced YAML body (already trimmed) as a UI map: it must start with "widget", contain
/// "children", parse, convert to an object with a non-null "widget" and be drawable.
[[nodiscard]] std::optional<Json> uiFromYaml(QStringView y);
/// A tool call the model leaked into its prose ("propose_ui" with label and send-action
/// pairs) as a column of buttons, with the index where the call starts in `t`.
[[nodiscard]] std::optional<std::pair<Json, qsizetype>> leakedToolCall(const QString& t);

/// The UI-block strategies, in order, over a whole answer.
[[nodiscard]] _HvUiExtractResult extractHvUi(const QString& text);
/// The plan-proposal strategies, in order, over a whole answer.
[[nodiscard]] _ProposalExtractResult extractPlanProposal(const QString& text);
/// The whole decision over a whole answer: UI block, plan proposal, web search (after the
/// separator rule, the start-of-text rule), else markdown.
[[nodiscard]] AnswerDecision decideAnswer(const QString& text);

}  // namespace answer_payloads

}  // namespace hv
