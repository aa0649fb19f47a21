#pragma once

#include "notes/tags_cubit.h"

#include <QColor>
#include <QDialog>
#include <QPointer>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace hv {

/// A tag's own colour, the same in both palettes: the sum of its UTF-16 code units
/// modulo 10 picks one of ten fixed colours ("abc" and "cab" share 0xFF9C27B0).
[[nodiscard]] QColor _tagColor(const QString& tag);

/// The heading of an entity type's section ("project" -> "Projects", ...); any other
/// type shows as it is.
[[nodiscard]] QString tagSectionHeading(const QString& entityType);

/// Everything that carries one tag, in a sheet along the bottom of the window grouped by
/// the kind of thing, in the service's order. The sheet opens at 55 % of the window's
/// height and its handle drags it between 30 % and 90 %. It fetches when it opens and
/// does not close the container it is given.
///
/// Keyboard: Escape closes; Up and Down scroll; Ctrl+Up and Ctrl+Down grow and shrink it.
class TagExplorerOverlay : public QDialog {
  Q_OBJECT
 public:
  static constexpr double kMinHeight = 0.30;
  static constexpr double kOpenHeight = 0.55;
  static constexpr double kMaxHeight = 0.90;

  /// Opens the explorer of `name` over the window of `context` with the nearest tags
  /// container (or one of its own when none is provided there); it deletes itself
  /// when closed.
  static TagExplorerOverlay* show(QWidget* context, const QString& name);

  TagExplorerOverlay(QString name, TagsCubit* tags, bool isDark, QWidget* parent = nullptr);

  [[nodiscard]] const QString& tagName() const { return name_; }
  [[nodiscard]] bool isLoading() const { return loading_; }
  /// "loading", "empty" or "list".
  [[nodiscard]] QString bodyKind() const;
  /// The section headings shown, in order.
  [[nodiscard]] QStringList headings() const { return headings_; }
  /// Each entry line as "title|subtitle", in order.
  [[nodiscard]] QStringList entryLines() const { return entries_; }
  /// The sheet's share of the window's height.
  [[nodiscard]] double heightFactor() const { return factor_; }
  /// Sets the share (held between 30 % and 90 %) and places the sheet.
  void setHeightFactor(double factor);

  void setVisible(bool visible) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QCoro::Task<void> _load();
  void render(const std::optional<TagContents>& contents);
  void place();

  QString name_;
  QPointer<TagsCubit> tags_;
  bool isDark_;
  bool loading_ = true;
  double factor_ = kOpenHeight;
  int dragFrom_ = -1;
  double dragFactor_ = kOpenHeight;
  QStringList headings_;
  QStringList entries_;
  QStackedWidget* body_;
  QWidget* list_;
  QVBoxLayout* listCol_;
};

}  // namespace hv
