#pragma once

#include "transcript/answer_text.h"

#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace hv {

/// The glossary of an answer as its links use it.
struct AnswerGlossary {
  /// Lower-cased term to definition.
  QHash<QString, QString> lookup;
  /// The distinct terms as written, longest first.
  QStringList terms;
  /// Whole-word, case-insensitive occurrences of any term, the longer term first.
  QRegularExpression pattern;

  /// Terms and definitions in the glossary's order. A term written "Short (Long form)"
  /// also links its short form when that is more than 2 characters; terms of 2 characters
  /// or fewer never link; a second entry for a term in another letter case is ignored.
  /// Nothing when no term is left.
  [[nodiscard]] static std::optional<AnswerGlossary> build(const std::vector<std::pair<QString, QString>>& entries);
};

/// What a tap on a link of an answer does.
struct AnswerLinkAction {
  enum class Kind { Nothing, ShowGlossary, Open };
  Kind kind = Kind::Nothing;
  QString term;        ///< ShowGlossary
  QString definition;  ///< ShowGlossary
  QUrl url;            ///< Open
};

/// Routes a tapped link: "hvgloss:<term>" shows the definition when the answer has a
/// glossary; a bare sandbox path becomes the sandbox file's address for the current mode;
/// then only http, https and mailto open (in the browser). Anything else opens nothing and
/// leaves a log line: links come from model text.
[[nodiscard]] AnswerLinkAction routeAnswerLink(const QString& href, const AnswerGlossary* glossary, int sandboxPort,
                                               const SandboxLinks& links = SandboxLinks::current());

/// How a code element of an answer is shown.
enum class CodeElementKind { Mermaid, Block, Chip };

/// The language of a code element from its "class" attribute: the first "language-"
/// removed, trimmed.
[[nodiscard]] QString codeLanguage(const QString& classAttribute);
/// A "mermaid" fence (any case) is a diagram; more than one line, more than 80 characters
/// or a language makes a block with a header; anything else is an inline chip.
[[nodiscard]] CodeElementKind codeElementKind(const QString& content, const QString& lang);

}  // namespace hv
