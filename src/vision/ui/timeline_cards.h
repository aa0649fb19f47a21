#pragma once

#include "shared/ui/masonry_view.h"
#include "vision/timeline_text.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStaticText>

#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

class NetworkImageLoader;

/// The cards of the shown period, one row each. A new list whose keys are the same in
/// the same order only changes the rows that differ, so a quiet refresh of the host's
/// logs repaints a tile instead of the grid.
class TimelineCardsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TimelineCardsModel(QObject* parent = nullptr);
  void setCards(QList<TimelineCard> cards);
  [[nodiscard]] const QList<TimelineCard>& cards() const { return cards_; }
  [[nodiscard]] const TimelineCard* cardAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<TimelineCard> cards_;
};

/// What the painted timeline views share: the screen's "now" (one value per rebuild),
/// the dark flag, and the image loader whose finished pictures repaint the view.
struct TimelinePaintContext {
  QDateTime now;
  bool isDark = false;
  QPointer<NetworkImageLoader> loader;
  QPointer<QWidget> view;
};

/// Fetches https pictures for painted views: the cached image when there is one,
/// otherwise starts the load once and repaints the view when it ends.
class TimelineImages {
 public:
  enum class State { none, loading, ready, failed };
  [[nodiscard]] State state(const QString& url, const TimelinePaintContext& context, QImage* image) const;

 private:
  mutable QSet<QString> requested_;
  // Shared with the pending replies, which may end after this object is gone.
  std::shared_ptr<QSet<QString>> failed_ = std::make_shared<QSet<QString>>();
};

/// Paints a card tile: badge, title and age; a thumbnail or the newest lines; the footer
/// with the done/failed bar or the number of events. The texts of a tile are laid out
/// once per card content and width.
class _CardTileDelegate : public MasonryDelegate {
 public:
  static constexpr int kTileHeight = 142;
  _CardTileDelegate(const TimelineCardsModel* model, const TimelinePaintContext* context, QFont font);

  [[nodiscard]] int cardHeight(const QModelIndex& index, int width) const override;
  void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                 const MasonryCardState& state) const override;
  [[nodiscard]] QString accessibleText(const QModelIndex& index) const override;

  /// How the tile of `card` shows its middle: a thumbnail, the decision's text, or lines.
  enum class Middle { image, decision, lines };
  [[nodiscard]] static Middle middleOf(const TimelineCard& card);
  /// The footer's text ("3 done · 1 failed", "2 events").
  [[nodiscard]] static QString footerText(const TimelineCard& card);
  /// How many layouts were made (for the benchmark and the tests of the cache).
  [[nodiscard]] int layoutsMade() const { return layoutsMade_; }

 private:
  struct Layout {
    QString stamp;
    int width = -1;
    QString title;
    QStringList lines;
    QStaticText decision;
    QString footer;
    std::optional<QString> span;
    std::optional<QString> image;
  };
  const Layout& layoutFor(const TimelineCard& card, int width) const;

  const TimelineCardsModel* model_;
  const TimelinePaintContext* context_;
  QFont font_;
  TimelineImages images_;
  mutable QHash<QString, Layout> layouts_;
  mutable int layoutsMade_ = 0;
};

/// The rows of an opened card: day headings and entries.
class TimelineDetailModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TimelineDetailModel(QObject* parent = nullptr);
  void setCard(const TimelineCard* card);
  [[nodiscard]] const QList<TimelineDetailRow>& rows() const { return rows_; }
  [[nodiscard]] const TimelineDetailRow* rowAt(int row) const;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<TimelineDetailRow> rows_;
};

/// Paints the detail rows: a day heading with its rule, or an entry with its time, type
/// badge, text, link chip or picture, and tags. Heights are measured once per row and width.
class _DetailDelegate : public MasonryDelegate {
 public:
  enum Control { Link = 1 };
  _DetailDelegate(const TimelineDetailModel* model, const TimelinePaintContext* context, QFont font);

  [[nodiscard]] int cardHeight(const QModelIndex& index, int width) const override;
  void paintCard(QPainter& painter, const QRect& rect, const QModelIndex& index,
                 const MasonryCardState& state) const override;
  [[nodiscard]] QList<MasonryControl> controls(const QModelIndex& index, const QSize& size) const override;
  [[nodiscard]] QString accessibleText(const QModelIndex& index) const override;

  /// The text an entry shows: cleaned when it holds a URL, else trimmed.
  [[nodiscard]] static QString entryText(const ProgressLog& log);

 private:
  struct Entry {
    QString text;
    int width = -1;
    QStaticText layout;
    int textHeight = 0;
    std::optional<QString> url;
    bool picture = false;
    QStringList tags;
    int tagsHeight = 0;
  };
  const Entry& entryFor(const ProgressLog& log, int width) const;
  [[nodiscard]] QRect linkRect(const Entry& entry, int width) const;

  const TimelineDetailModel* model_;
  const TimelinePaintContext* context_;
  QFont font_;
  TimelineImages images_;
  mutable QHash<QString, Entry> entries_;
};

/// The list of detail rows: Ctrl+C copies the current entry's text, a link opens from
/// its chip or with Return on the entry.
class _DetailList : public MasonryView {
  Q_OBJECT
 public:
  explicit _DetailList(QWidget* parent = nullptr);

 signals:
  void copyRequested(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

/// The head of an opened card: back, its badge, title and counts, and "Open in Plans".
class _DetailHeader : public QFrame {
  Q_OBJECT
 public:
  explicit _DetailHeader(QWidget* parent = nullptr);
  void render(const TimelineCard& card, bool isDark, bool openInPlans);
  [[nodiscard]] QToolButton* backButton() const { return back_; }
  [[nodiscard]] QPushButton* openPlansButton() const { return openPlans_; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString subtitleText() const;

  /// The parts under the title: events, done, failed, the plan's status.
  [[nodiscard]] static QString subtitleOf(const TimelineCard& card);

 signals:
  void back();
  void openPlans();

 private:
  QToolButton* back_;
  QLabel* badge_;
  QLabel* title_;
  QLabel* subtitle_;
  QPushButton* openPlans_;
};

}  // namespace hv
