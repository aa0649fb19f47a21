#pragma once

#include "models/skill_record.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace hv {

class SkillsCubit;

namespace skills {

/// What the file pane shows for the selected path, first match wins.
enum class SkillViewerKind {
  EmptyBody,     ///< SKILL.md without a body
  Markdown,      ///< SKILL.md or a markdown file
  Binary,        ///< a binary file, never fetched
  Loading,       ///< the file is being fetched
  CouldNotLoad,  ///< the fetch failed (cached: not asked again while the viewer lives)
  Code,          ///< any other text file, line-numbered
};

/// The path that stands for the skill's own SKILL.md.
inline constexpr const char* kSkillMdPath = "__SKILL.md__";

/// Whether a supporting file is binary: the text after the last "." of the whole path,
/// lower-cased, is one of png, jpg, jpeg, webp, gif, svg, pdf, ttf, woff, woff2, zip,
/// docx, xlsx, pptx, ico. A path without "." is not.
[[nodiscard]] bool _isBinary(const QString& path);

/// The file pane's choice for `path`: `instruction` is the shown record's SKILL.md body,
/// `loading` the paths being fetched, `cache` the fetched contents (none: failed).
[[nodiscard]] SkillViewerKind skillViewerKind(const QString& path, const std::optional<QString>& instruction,
                                              const QSet<QString>& loading,
                                              const QHash<QString, std::optional<QString>>& cache);

/// Opens a link of a skill document in the browser, only for http, https and mailto
/// (skill text comes from outside); anything else is logged and opens nothing.
bool openSkillLink(const QString& href);

/// A skill's files: SKILL.md and the supporting files on the left, the selected one on
/// the right (markdown rendered, source line-numbered and highlighted, binary files as a
/// notice). Loads the skill's full record once; fetches each file once, the first time
/// it is selected. "Edit" hands the record shown to the editor.
///
/// Keyboard: Up and Down move through the files, Escape goes back, Ctrl+E edits.
class _SkillDetailView : public QWidget {
  Q_OBJECT
 public:
  _SkillDetailView(SkillRecord skill, bool isDark, SkillsCubit* cubit, std::function<void()> onBack,
                   std::function<void(const SkillRecord&)> onEdit, QWidget* parent = nullptr);

  /// The record shown: the fetched one when known, else the list's.
  [[nodiscard]] const SkillRecord& shown() const { return detail_ ? *detail_ : skill_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] const QString& selectedPath() const { return selected_; }
  [[nodiscard]] SkillViewerKind viewerKind() const;
  /// The file pane's widget now (a markdown view, a code view or a notice).
  [[nodiscard]] QWidget* viewerWidget() const { return viewer_; }
  [[nodiscard]] QListWidget* fileList() const { return files_; }
  [[nodiscard]] QPushButton* editButton() const { return edit_; }
  /// How often each path was asked of the service.
  [[nodiscard]] int fetchCount(const QString& path) const { return fetches_.value(path); }

  void _selectFile(const QString& path);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<void> loadDetail();
  QCoro::Task<void> fetchFile(QString path);
  void renderFiles();
  void renderViewer();

  SkillRecord skill_;
  bool isDark_;
  QPointer<SkillsCubit> cubit_;
  QString projectId_;
  std::function<void()> onBack_;
  std::function<void(const SkillRecord&)> onEdit_;

  std::optional<SkillRecord> detail_;
  bool loading_ = true;
  QString selected_ = QString::fromLatin1(kSkillMdPath);
  QHash<QString, std::optional<QString>> cache_;
  QSet<QString> inFlight_;
  QHash<QString, int> fetches_;

  QStackedWidget* body_;
  QListWidget* files_;
  QWidget* viewerHost_;
  QWidget* viewer_ = nullptr;
  QPushButton* edit_;
  bool filling_ = false;
};

}  // namespace skills
}  // namespace hv
