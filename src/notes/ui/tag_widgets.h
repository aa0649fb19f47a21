#pragma once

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

/// Opens the explorer of the items carrying `tag`. The explorer belongs to the notes,
/// skills and tags screens; until they land this only logs the request.
void openTagExplorer(QWidget* from, const QString& tag);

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
  QStringList shown_;
};

}  // namespace hv
