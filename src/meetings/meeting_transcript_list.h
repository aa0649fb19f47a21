#pragma once

#include "meetings/meeting_rules.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

namespace hv {

/// The scrolling transcript of a board meeting. As in the chat window, only the rows on
/// or near the screen hold widgets; the others are heights in a per-width cache
/// (estimated until first measured). A poll hands in the whole meeting again: rows whose
/// key and version are unchanged keep their widgets and heights, so only new or changed
/// turns are built and laid out.
class MeetingTranscriptList : public QAbstractScrollArea {
  Q_OBJECT
 public:
  /// Builds the widget of one row of `meeting`.
  using Builder = std::function<QWidget*(const MeetingItem& item, const BoardMeeting& meeting, QWidget* parent)>;

  explicit MeetingTranscriptList(Builder builder, QWidget* parent = nullptr);
  ~MeetingTranscriptList() override;

  /// Shows `items` of `meeting`.
  void setItems(const BoardMeeting& meeting, const QList<MeetingItem>& items);
  [[nodiscard]] const QList<MeetingItem>& items() const { return items_; }

  /// After the next frame, scrolls to the end in 300 ms with an ease-out curve (when the
  /// list is on screen).
  void scrollToEndSoon();
  /// Jumps to the end now.
  void jumpToEnd();
  /// How many times a scroll to the end was asked for.
  [[nodiscard]] int endScrolls() const { return endScrolls_; }

  /// Keys of the rows that hold widgets now, in order.
  [[nodiscard]] QStringList liveKeys() const;
  [[nodiscard]] QWidget* rowWidget(const QString& key) const;
  /// Row widgets built since the list was made.
  [[nodiscard]] int builds() const { return builds_; }
  /// Rows measured (height for width) since the list was made.
  [[nodiscard]] int measurements() const { return measurements_; }
  [[nodiscard]] int contentHeight() const { return total_; }
  /// Top of a row in content coordinates; -1 for an unknown key.
  [[nodiscard]] int rowTop(const QString& key) const;

  static constexpr int kScrollMs = 300;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  struct Row {
    QString key;
    quint64 version = 0;
    int item = -1;
  };
  struct Heights {
    quint64 version = 0;
    QHash<int, int> byWidth;
  };
  struct Live {
    QPointer<QWidget> widget;
    quint64 version = 0;
  };

  void layoutRows();
  [[nodiscard]] int rowHeight(const Row& row, int width) const;
  [[nodiscard]] int estimate(const Row& row, int width) const;
  [[nodiscard]] int contentWidth() const;

  Builder builder_;
  std::shared_ptr<const BoardMeeting> meeting_;
  QList<MeetingItem> items_;
  std::vector<Row> rows_;
  std::vector<int> tops_;
  int total_ = 0;
  QHash<QString, Heights> heights_;
  QHash<QString, Live> live_;
  bool inLayout_ = false;
  bool layoutQueued_ = false;
  bool rebuildQueued_ = false;
  bool endPending_ = false;
  int builds_ = 0;
  int measurements_ = 0;
  int endScrolls_ = 0;
  QVariantAnimation* scroll_;
  int scrollFrom_ = 0;
};

}  // namespace hv
