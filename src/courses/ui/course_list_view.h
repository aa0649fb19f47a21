#pragma once

#include "courses/course_rows.h"

#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace hv {

/// The course panel's rows as a tree model: course cards hold their outline rows.
class CourseListModel : public QStandardItemModel {
  Q_OBJECT
 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    KindRole,
    SubtitleRole,
    LeadRole,
    TrailingRole,
    ToneRole,
    SpinnerRole,
    CompactRole,
    OpenTopicRole,
    CanGenerateRole,
    CourseIdRole,
    PlannedTitleRole,
  };

  explicit CourseListModel(QObject* parent = nullptr);

  /// Replaces every row.
  void setRows(const QList<CourseRow>& rows);
  /// The row with `key`, searched depth first; invalid when there is none.
  [[nodiscard]] QModelIndex indexOfKey(const QString& key) const;
};

/// Paints one row: lead icon, title and subtitle, then the trailing note, chip or text
/// button; the keyboard's row gets the theme's focus ring.
class CourseRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  /// Where the trailing text of a row is drawn, in view coordinates.
  [[nodiscard]] static QRect trailingRect(const QStyleOptionViewItem& option, const QModelIndex& index);

 signals:
  /// The trailing text button of a row was clicked.
  void trailingClicked(const QModelIndex& index);

 protected:
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

/// The tree of courses and topics. Return, Enter and Space act on the row (open, generate,
/// or fold a course), the arrows move and fold.
class CourseListView : public QTreeView {
  Q_OBJECT
 public:
  explicit CourseListView(QWidget* parent = nullptr);

 signals:
  /// The row's own action: open its topic, generate it, or fold its course.
  void rowActivated(const QModelIndex& index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace hv
