#pragma once

#include "autopilot/ceo_loop_rules.h"
#include "models/project_models.h"

#include <QAbstractListModel>
#include <QListView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;

namespace hv {

/// The small line icons of the CEO-loop panel.
enum class CeoIcon {
  rocket,
  review,
  pause,
  checkCircle,
  cancel,
  flag,
  dot,
  hourglass,
  refresh,
  restart,
  play,
  error,
  handyman,
  download,
  summary,
  parking,
  architecture,
  chatRead,
  sparkle,
  check,
  close,
  warning,
};
[[nodiscard]] QPixmap ceoIcon(CeoIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);

/// The fixed accent colours of the CEO-loop panel.
namespace ceo_colors {
inline constexpr QRgb green = 0xFF4CAF50;
inline constexpr QRgb red = 0xFFF44336;
inline constexpr QRgb amber = 0xFFFFC107;
inline constexpr QRgb orange = 0xFFFF9800;
inline constexpr QRgb blue = 0xFF2196F3;
inline constexpr QRgb purple = 0xFF9C27B0;
inline constexpr QRgb teal = 0xFF009688;
inline constexpr QRgb grey = 0xFF9E9E9E;
}  // namespace ceo_colors
/// `rgb` at `alpha` (0..1).
[[nodiscard]] QColor ceoTint(QRgb rgb, double alpha);

/// Icon and colour of a log entry by its kind; any kind outside the CEO steps is a grey dot.
struct CeoLogLook {
  CeoIcon icon;
  QRgb color;
};
[[nodiscard]] CeoLogLook _iconForType(ProgressLogType type);

/// The CEO activity entries of a view as a list model: one row per entry, oldest first.
/// New entries after the known ones are inserted (the view keeps its place); any other
/// change resets the rows.
class CeoLogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { TypeRole = Qt::UserRole + 1, TimeRole, IsLastRole };
  explicit CeoLogModel(QObject* parent = nullptr);

  void setEntries(const QList<ProgressLog>& entries);
  [[nodiscard]] const QList<ProgressLog>& entries() const { return entries_; }

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<ProgressLog> entries_;
};

/// Paints one entry as `_CeoLogTile`: a dot with the kind's icon on a time rail (the rail
/// runs on below every entry but the last), the whole text in the kind's colour and the
/// time ("HH:mm · MMM d") under it. Row heights are kept per width and text.
class _CeoLogTile : public QStyledItemDelegate {
  Q_OBJECT
 public:
  _CeoLogTile(bool isDark, QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  [[nodiscard]] int textHeight(const QString& text, int width, const QFont& font) const;

  bool isDark_;
  mutable QHash<QString, int> heights_;
};

/// The CEO log of the running and awaiting views: a painted list that follows its end
/// while the reader is there. Scrolling up stops following; scrolling back to the end
/// starts it again.
class CeoLogList : public QListView {
  Q_OBJECT
 public:
  CeoLogList(bool isDark, QWidget* parent = nullptr);
  void setEntries(const QList<ProgressLog>& entries);
  [[nodiscard]] CeoLogModel* logModel() const { return model_; }
  /// Whether the list shows its end.
  [[nodiscard]] bool isAtEnd() const;
  /// Whether new entries scroll into view (the reader was at the end when last scrolled).
  [[nodiscard]] bool isFollowing() const { return following_; }
  /// Inside a view that scrolls as a whole: the list is as tall as its rows.
  void setFitsContents(bool fits);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();

  CeoLogModel* model_;
  bool fitsContents_ = false;
  bool following_ = true;
};

/// "Topics covered" and a wrapping row of topic chips; nothing at all while no topic is covered.
class _TopicsCoveredRow : public QWidget {
  Q_OBJECT
 public:
  _TopicsCoveredRow(bool isDark, QWidget* parent = nullptr);
  void setTopics(const QStringList& topics);
  [[nodiscard]] const QList<TopicChip>& chips() const { return chips_; }

 private:
  bool isDark_;
  QList<TopicChip> chips_;
  QLabel* heading_;
  QWidget* flow_;
};

/// "Milestone progress", the clamped percent (and the done note) over a thin bar.
class _SpineProgressBar : public QWidget {
  Q_OBJECT
 public:
  _SpineProgressBar(bool isDark, QWidget* parent = nullptr);
  void setAutopilot(const AutopilotState& autopilot);
  [[nodiscard]] const SpineProgress& progress() const { return progress_; }
  [[nodiscard]] QSize sizeHint() const override { return {240, 34}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  SpineProgress progress_;
};

/// The five canonical topics, or the four roadmap phases once the spine is frozen.
class _CeoRoadmapCard : public QWidget {
  Q_OBJECT
 public:
  _CeoRoadmapCard(bool isDark, QWidget* parent = nullptr);
  void set(const QStringList& topics, const std::optional<AutopilotState>& autopilot);
  [[nodiscard]] const RoadmapCard& card() const { return card_; }
  [[nodiscard]] QSize sizeHint() const override;
  [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool isDark_;
  RoadmapCard card_;
};

/// A dot with a pulsing halo; it animates only while shown.
class _PulsingIndicator : public QWidget {
  Q_OBJECT
 public:
  explicit _PulsingIndicator(QColor color, QWidget* parent = nullptr);
  [[nodiscard]] bool isAnimating() const;
  [[nodiscard]] QSize sizeHint() const override { return {24, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QColor color_;
  QVariantAnimation* ctrl_;
};

/// The placeholder while there is no CEO activity yet.
class _EmptyCanvas : public QWidget {
  Q_OBJECT
 public:
  _EmptyCanvas(bool isDark, QWidget* parent = nullptr);
};

/// A button of the panel that waits for a request: while busy it is disabled and shows a
/// small spinner in place of its icon and, when given, a busy label.
class _CeoBusyButton : public QPushButton {
  Q_OBJECT
 public:
  _CeoBusyButton(const QString& label, CeoIcon icon, const QColor& content, QWidget* parent = nullptr);
  /// `busyLabel` empty keeps the label; `keepIcon` keeps the icon (and shows no spinner).
  void setBusy(bool busy, const QString& busyLabel = {}, bool keepIcon = false);
  [[nodiscard]] bool isBusy() const { return busy_; }
  /// The label as shown (without mnemonic escapes).
  [[nodiscard]] QString label() const { return busy_ && !busyLabel_.isEmpty() ? busyLabel_ : label_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  [[nodiscard]] QPoint placeForSpinner() const;

  QString label_;
  QString busyLabel_;
  QIcon icon_;
  bool busy_ = false;
  class ProgressRing* spinner_;
};

/// Colours a label's text.
void ceoSetTextColor(QWidget* label, const QColor& color);
/// A plain-text label of the panel in `pointSize`, `weight` and `color`, wrapping.
[[nodiscard]] QLabel* ceoLabel(const QString& text, QWidget* parent, double pointSize, QFont::Weight weight,
                               const QColor& color);

}  // namespace hv
