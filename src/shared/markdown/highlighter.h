#pragma once

#include "shared/markdown/script_worker.h"

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QPromise>
#include <QString>

#include <memory>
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
  static Highlighter& instance();
  explicit Highlighter(ScriptWorker& worker);

  /// The cached answer, or none; never waits.
  [[nodiscard]] std::optional<Highlighted> cached(const QString& code, const QString& language) const;
  /// The answer: ready at once from the cache, otherwise finished on the worker's thread.
  [[nodiscard]] QFuture<Highlighted> highlight(const QString& code, const QString& language);

  /// Reads the worker's JSON answer ({"language", "tree"} or {"error"}).
  [[nodiscard]] static Highlighted fromJson(const QString& json);

 private:
  ScriptWorker& worker_;
  mutable QMutex mutex_;
  QCache<QString, Highlighted> cache_;
  /// Callers waiting for a text already on its way to the worker, by cache key: a text
  /// asked for again before it is done is not queued a second time.
  QHash<QString, std::vector<std::shared_ptr<QPromise<Highlighted>>>> pending_;
};

}  // namespace hv
