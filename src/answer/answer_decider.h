#pragma once

#include "answer/answer_payloads.h"

#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace hv {

/// Decides what an answer shows while it streams in: each update gives what
/// answer_payloads::decideAnswer gives for the same text, at a cost in proportion to the
/// new text when it extends the previous one.
///
/// The searches for markers, fences, the separator and the ends of JSON objects keep
/// where they stopped and resume there, going back by a marker's length so a marker split
/// across chunks is found; a search that ran into the end of the text and could still go
/// either way is taken up again from where it stood. JSON and YAML candidates are decoded
/// once per span. A text that does not extend the previous one, or the first separator
/// (which cuts what the UI and plan strategies see), starts the searches over.
/// The leaked-tool-call strategy reads the whole text before the separator, but only
/// once its trigger word has been seen and no earlier strategy found a block.
class AnswerDecider {
 public:
  AnswerDecider();

  [[nodiscard]] AnswerDecision update(const QString& text);

  /// Characters the searches have examined since construction (for tests and benchmarks).
  [[nodiscard]] qint64 charactersScanned() const { return scanned_; }
  /// Spans decoded as JSON or YAML since construction.
  [[nodiscard]] int decodes() const { return decodes_; }

 private:
  /// The brace count of one JSON object from its opening brace on (see findJsonEnd).
  struct JsonScan {
    qsizetype start = -1;
    qsizetype pos = 0;
    qsizetype end = -1;  ///< just past the closing brace, once found
    int depth = 0;
    bool escaped = false;
    bool inString = false;
    void begin(qsizetype at);
    void advance(const QString& text, qsizetype limit, qint64& scanned);
  };
  /// The first occurrence of a literal before the limit.
  struct Literal {
    QStringView needle;
    qsizetype next = 0;
    qsizetype found = -1;
    void advance(const QString& text, qsizetype limit, qint64& scanned);
  };
  /// A decoded span, with whether it is a drawable UI block.
  struct Decoded {
    std::optional<Json> map;
    std::optional<bool> ui;
  };
  struct Found {
    Json map;
    qsizetype start = 0;  ///< where the block begins (before = the text up to here)
    qsizetype end = 0;    ///< where it ends (after = the text from here to the limit)
  };

  void resetAll();
  void resetRegion();
  void advance();
  const Decoded& decoded(qsizetype start, qsizetype end);
  bool uiAt(qsizetype start, qsizetype end);
  [[nodiscard]] AnswerDecision result(AnswerDecision::Kind kind, const Found& found);

  void advanceJsonFence();
  void advanceYaml();
  void advanceEnclosing();
  void advanceTrigger();
  std::optional<Found> findUi();
  std::optional<Found> findPlan();
  std::optional<AnswerDecision> findWebSearch();

  QString text_;
  qsizetype limit_ = 0;  ///< the first separator, or the end of the text
  qint64 scanned_ = 0;
  int decodes_ = 0;

  // Over the whole text.
  qsizetype lead_ = -1;  ///< the first character that is not white space
  qsizetype leadNext_ = 0;
  JsonScan leadScan_;
  qsizetype sepNext_ = 0;
  qsizetype sep1_ = -1;
  qsizetype sep2_ = -1;

  // Over the text before the separator.
  Literal inlineTight_, inlineSpaced_, keyTight_, keySpaced_, planInline_;
  JsonScan inlineScan_, planScan_;
  qsizetype fenceNext_ = 0;
  std::vector<qsizetype> fences_;  ///< every "```", overlapping ones too
  // The first JSON fence.
  size_t jsonFenceIndex_ = 0;
  qsizetype jsonFenceStart_ = -1, jsonFenceBrace_ = -1, jsonFenceCloseFrom_ = -1, jsonFenceClose_ = -1,
            jsonFenceEnd_ = -1;
  // The YAML fences, one match after the other.
  size_t yamlIndex_ = 0;
  qsizetype yamlSearchFrom_ = 0, yamlOpenStart_ = -1, yamlBody_ = -1;
  std::optional<Found> yamlFound_;
  // The objects enclosing the "__type" key.
  qsizetype enclosingMarker_ = -1;
  std::vector<JsonScan> enclosing_;
  // The leaked tool call's trigger word.
  qsizetype triggerNext_ = 0;
  bool triggered_ = false;

  std::map<std::pair<qsizetype, qsizetype>, Decoded> decoded_;
  qsizetype beforeAt_ = -1;
  QString before_;
};

}  // namespace hv
