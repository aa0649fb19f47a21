#pragma once

#include "shared/markdown/script_results.h"
#include "shared/markdown/script_worker.h"

#include <QFuture>
#include <QString>

#include <optional>
#include <vector>

namespace hv {

/// One node of highlighted code: a run of text (scope empty, no children) or a token of the
/// scope ("keyword", "title.function", ...) holding further nodes.
struct HighlightNode {
  QString scope;
  QString text;
  std::vector<HighlightNode> children;
  bool operator==(const HighlightNode&) const = default;
};

/// The highlighter's answer for one code text.
struct Highlighted {
  bool ok = false;   ///< false: unknown language or a failure; show the code plain
  QString language;  ///< the language used (the detected one when none was given)
  std::vector<HighlightNode> tree;
  QString error;
  QThread* thread = nullptr;  ///< where the highlighting ran (for checks)
  bool fromCache = false;
};

/// Syntax highlighting through the script worker (highlight.js), with results cached by
/// (code, language). An empty language asks for detection among the languages that file
/// names map to; an unknown id answers !ok.
class Highlighter {
 public:
  /// Code longer than this is shown plain without asking the worker. 200,000 characters
  /// (some 5,000 lines, a large source file in the code view) highlight in one to three
  /// seconds with a known language, near the worker's time limit on a busy machine (which
  /// then shows them plain); a longer text is a log or a dump that is read, not studied for
  /// its colours.
  static constexpr qsizetype kMaxChars = 200'000;

  static Highlighter& instance();
  explicit Highlighter(ScriptWorker& worker);

  /// The cached answer, or none; never waits.
  [[nodiscard]] std::optional<Highlighted> cached(const QString& code, const QString& language) const;
  /// The answer: ready at once from the cache (or for code over kMaxChars), otherwise
  /// finished on the worker's thread. `requester` (a code block) cancels the call when it
  /// goes, and a newer text of it replaces its call still queued.
  [[nodiscard]] QFuture<Highlighted> highlight(const QString& code, const QString& language,
                                               const ScriptRequester* requester = nullptr);

  /// Reads the worker's JSON answer ({"language", "tree"} or {"error"}).
  [[nodiscard]] static Highlighted fromJson(const QString& json);

 private:
  ScriptResults<Highlighted> results_;
};

}  // namespace hv
