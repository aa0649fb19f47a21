#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace hv {

/// One row of a CanvasStreamView: a stable key, and a version that changes whenever
/// what the row shows changes (its widget is then brought up to date in place, or made
/// anew, and measured again).
struct VirtualRow {
  QString key;
  quint64 version = 0;
  bool operator==(const VirtualRow&) const = default;
};

/// A vertical list whose rows are widgets made on demand: only rows on or near the
/// screen hold one; the others are heights in a per-width cache (estimated until first
/// measured), so a long run's log costs the rows in view. Rows inserted above the view
/// while it is scrolled away from the top leave what the user reads where it is.
class CanvasStreamView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  /// Makes the widget of row `index` (a child of `parent`, sized by its height for width).
  using RowFactory = std::function<QWidget*(int index, QWidget* parent)>;

  /// Brings the widget of row `index`, made for an earlier version of the row, up to
  /// what the row shows now; false when it cannot (the widget is then made anew).
  using RowUpdater = std::function<bool(int index, QWidget* widget)>;

  explicit CanvasStreamView(QWidget* parent = nullptr);

  void setFactory(RowFactory factory) { factory_ = std::move(factory); }
  /// Without one, a changed row's widget is always made anew.
  void setUpdater(RowUpdater updater) { updater_ = std::move(updater); }
  /// The rows in order. Widgets of rows whose key and version are unchanged are kept.
  void setRows(QList<VirtualRow> rows);
  [[nodiscard]] const QList<VirtualRow>& rows() const { return rows_; }

  /// The scroll offset from the top.
  [[nodiscard]] int offset() const;
  /// Jumps to `offset` (not a user scroll).
  void jumpTo(int offset);
  [[nodiscard]] int contentHeight() const { return total_; }
  /// The widget of a row on or near the screen; none otherwise.
  [[nodiscard]] QWidget* rowWidget(const QString& key) const;
  /// Keys of the rows holding widgets now, in order.
  [[nodiscard]] QStringList liveKeys() const;
  /// Top of a row in content coordinates; -1 for an unknown key.
  [[nodiscard]] int rowTop(const QString& key) const;
  /// How many times a row was measured since the view was made.
  [[nodiscard]] int measurements() const { return measurements_; }
  /// How many row widgets were made since the view was made.
  [[nodiscard]] int widgetsMade() const { return made_; }

  /// The height assumed for a row not measured yet.
  static constexpr int kEstimate = 56;

 signals:
  /// The offset changed; `byUser` is false for jumps and for keeping the view in place.
  void scrolled(int offset, bool byUser);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  struct Heights {
    quint64 version = 0;
    QHash<int, int> byWidth;
  };
  struct Live {
    QPointer<QWidget> widget;
    quint64 version = 0;
  };

  void layoutRows();
  void queueLayout();
  [[nodiscard]] int cachedHeight(int index, int width) const;
  void setOffset(int offset, bool byUser);

  RowFactory factory_;
  RowUpdater updater_;
  QList<VirtualRow> rows_;
  QHash<QString, int> indexOf_;
  std::vector<int> tops_;
  int total_ = 0;
  QHash<QString, Heights> heights_;
  QHash<QString, Live> live_;
  int measurements_ = 0;
  int made_ = 0;
  int programmatic_ = 0;
  bool inLayout_ = false;
  bool layoutQueued_ = false;
  /// Something changed since the rows were last laid out.
  bool stale_ = true;
};

}  // namespace hv
