#pragma once

#include "models/tag_models.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace hv {

class FlowLayout;
class ProgressRing;
class TagsCubit;

/// Opens the explorer of the items carrying `tag` (TagExplorerOverlay) over the window
/// of `from`, with the tags container provided above it.
void openTagExplorer(QWidget* from, const QString& tag);

/// One chip of the tag cloud: the tag's name and, beside it, its count in a small
/// rounded badge (the secondary colour at 15 %); the name takes the tag's own colour.
/// Pressing it opens the tag explorer (through its owner).
class _TagCloudChip : public QAbstractButton {
  Q_OBJECT
 public:
  _TagCloudChip(const TagSummary& tag, QWidget* parent = nullptr);
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }
  /// The colour the name is drawn in.
  [[nodiscard]] QColor nameColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  [[nodiscard]] QFont chipFont() const;
  QString count_;
};

/// One tag as a compact chip whose text, tint and border take the tag's own colour, with
/// a small close button that runs `onDeleted`. Pressing the chip opens the tag explorer.
class TagChip : public QWidget {
  Q_OBJECT
 public:
  TagChip(QString tag, std::function<void()> onDeleted, QWidget* parent = nullptr);

  [[nodiscard]] const QString& tag() const { return tag_; }
  [[nodiscard]] QToolButton* labelButton() const { return label_; }
  [[nodiscard]] QToolButton* removeButton() const { return remove_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  QString tag_;
  std::function<void()> onDeleted_;
  QToolButton* label_;
  QToolButton* remove_;
};

/// The tag cloud of a TagsCubit: a small spinner while it loads; nothing in any other
/// state or when there are no tags; otherwise a divider, the heading "Tag Cloud" with a
/// refresh button, and chips for the first 20 tags, each opening the tag explorer.
class TagCloudPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxTags = 20;

  explicit TagCloudPanel(TagsCubit* tags, QWidget* parent = nullptr);

  /// The tags shown as chips, in order.
  [[nodiscard]] QStringList shownTags() const;
  [[nodiscard]] bool showsSpinner() const;
  [[nodiscard]] QToolButton* refreshButton() const { return refresh_; }

 signals:
  /// A chip was pressed (after the explorer was asked for).
  void tagOpened(const QString& tag);

 private:
  void render();

  QPointer<TagsCubit> tags_;
  ProgressRing* spinner_;
  QWidget* cloud_;
  QToolButton* refresh_;
  QWidget* chips_;
  FlowLayout* flow_;
  QLabel* labelIcon_ = nullptr;
  QLabel* title_ = nullptr;
  QStringList shown_;
  QStringList shownKeys_;
};

}  // namespace hv
