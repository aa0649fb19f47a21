#include "vision/ui/timeline_cards.h"

#include "shared/ui/network_image_loader.h"
#include "shared/ui/network_image_view.h"
#include "theme/app_theme.h"
#include "vision/ui/timeline_look.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr int kPad = 12;
constexpr int kBadge = 26;
constexpr int kFooter = 16;
constexpr int kLine = 17;  // 12.5 px at line height 1.35
constexpr int kThumbW = 72;
constexpr int kThumbH = 54;
constexpr int kTimeColumn = 40;
constexpr int kEntryBadge = 22;
constexpr int kPreviewW = 320;
constexpr int kPreviewH = 180;
constexpr int kChipH = 30;
constexpr int kHeadingH = 30;

QFont px(const QFont& base, double size, int weight = 400) {
  QFont f = base;
  f.setPixelSize(qRound(size));
  f.setWeight(QFont::Weight(weight));
  return f;
}

// Changes whenever anything a tile shows changes; cheap next to laying it out again.
QString stampOf(const TimelineCard& card) {
  QString s = card.title + QLatin1Char('|') + QString::number(card.logs.size());
  for (const ProgressLog& log : card.logs.mid(0, 3))
    s += QLatin1Char('|') + log.logId + QString::number(log.createdAt.toMSecsSinceEpoch()) +
         QString::number(int(log.type)) + QString::number(qHash(log.content));
  s += QLatin1Char('|') + card.logs.back().createdAt.toString(Qt::ISODate);
  s += QLatin1Char('|') + QString::number(card.doneCount()) + QLatin1Char('/') + QString::number(card.failedCount());
  return s;
}

void drawBadge(QPainter& p, const QRectF& box, const TimelineVisual& visual, int iconSize, bool dark, double alpha) {
  const QColor tone = timelineColor(visual.tone, dark);
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(tone, alpha));
  p.drawEllipse(box);
  const QRectF icon(box.center().x() - iconSize / 2.0, box.center().y() - iconSize / 2.0, iconSize, iconSize);
  p.drawPixmap(icon.toRect(), timelinePixmap(visual.icon, iconSize, tone, p.device()->devicePixelRatioF()));
}

void drawCovered(QPainter& p, const QImage& image, const QRectF& box, double radius) {
  QRectF target, source;
  NetworkImageView::fitRects(ImageFit::Cover, image.size(), box, &target, &source);
  QPainterPath clip;
  clip.addRoundedRect(box, radius, radius);
  p.save();
  p.setClipPath(clip, Qt::IntersectClip);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(target, image, source);
  p.restore();
}

}  // namespace

// ---- TimelineCardsModel ------------------------------------------------------------------

TimelineCardsModel::TimelineCardsModel(QObject* parent) : QAbstractListModel(parent) {}

void TimelineCardsModel::setCards(QList<TimelineCard> cards) {
  bool sameRows = cards.size() == cards_.size();
  for (qsizetype i = 0; sameRows && i < cards.size(); ++i) sameRows = cards.at(i).key == cards_.at(i).key;
  if (!sameRows) {
    beginResetModel();
    cards_ = std::move(cards);
    endResetModel();
    return;
  }
  for (qsizetype i = 0; i < cards.size(); ++i) {
    const TimelineCard& next = cards.at(i);
    const TimelineCard& before = cards_.at(i);
    if (next.logs == before.logs && next.title == before.title && next.plan == before.plan) continue;
    cards_[i] = next;
    emit dataChanged(index(int(i)), index(int(i)));
  }
}

const TimelineCard* TimelineCardsModel::cardAt(int row) const {
  return row >= 0 && row < cards_.size() ? &cards_.at(row) : nullptr;
}

int TimelineCardsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cards_.size()); }

QVariant TimelineCardsModel::data(const QModelIndex& index, int role) const {
  const TimelineCard* card = cardAt(index.row());
  if (!card || role != Qt::DisplayRole) return {};
  return card->title;
}

// ---- TimelineImages ----------------------------------------------------------------------

TimelineImages::State TimelineImages::state(const QString& url, const TimelinePaintContext& context,
                                            QImage* image) const {
  NetworkImageLoader* loader = context.loader ? context.loader.data() : &NetworkImageLoader::instance();
  const QUrl address(url);
  if (auto cached = loader->cached(address)) {
    *image = *cached;
    return State::ready;
  }
  if (failed_->contains(url)) return State::failed;
  if (!requested_.contains(url)) {
    requested_.insert(url);
    NetworkImageReply* reply = loader->load(address);
    QPointer<QWidget> view = context.view;
    QObject::connect(reply, &NetworkImageReply::finished, reply, [view](const QImage&) {
      if (view) view->update();
    });
    QObject::connect(reply, &NetworkImageReply::failed, reply, [view, failed = failed_, url](const QString&) {
      failed->insert(url);
      if (view) view->update();
    });
  }
  return State::loading;
}

// ---- _CardTileDelegate -------------------------------------------------------------------

_CardTileDelegate::_CardTileDelegate(const TimelineCardsModel* model, const TimelinePaintContext* context, QFont font)
    : model_(model), context_(context), font_(std::move(font)) {}

int _CardTileDelegate::cardHeight(const QModelIndex&, int) const { return kTileHeight; }

_CardTileDelegate::Middle _CardTileDelegate::middleOf(const TimelineCard& card) {
  if (card.category == TimelineCategory::media) {
    const std::optional<QString> url = card.latestUrl();
    if (url && timelineIsImageUrl(*url)) return Middle::image;
  }
  return card.category == TimelineCategory::decision ? Middle::decision : Middle::lines;
}

QString _CardTileDelegate::footerText(const TimelineCard& card) {
  if (card.category == TimelineCategory::plan) {
    const int done = card.doneCount();
    const int failed = card.failedCount();
    if (done + failed > 0) {
      QStringList parts;
      if (done > 0) parts << QString::number(done) + QStringLiteral(" done");
      if (failed > 0) parts << QString::number(failed) + QStringLiteral(" failed");
      return parts.join(QStringLiteral(" \u00B7 "));
    }
  }
  return timelineEvents(int(card.logs.size()));
}

const _CardTileDelegate::Layout& _CardTileDelegate::layoutFor(const TimelineCard& card, int width) const {
  const QString stamp = stampOf(card);
  Layout& l = layouts_[card.key];
  if (l.stamp == stamp && l.width == width) return l;
  ++layoutsMade_;
  l = Layout{};
  l.stamp = stamp;
  l.width = width;
  const int inner = width - 2 * kPad;
  const QFontMetrics age(px(font_, 11));
  const QString ageText = timelineRelative(card.latestAt(), context_->now);
  l.title = QFontMetrics(px(font_, 14, 600))
                .elidedText(card.title, Qt::ElideRight, inner - kBadge - 8 - age.horizontalAdvance(ageText) - 8);
  const Middle middle = middleOf(card);
  const int lineCount = middle == Middle::image ? 1 : 2;
  const int lineWidth = inner - 18 - (middle == Middle::image ? kThumbW + 10 : 0);
  const QFontMetrics lm(px(font_, 12.5));
  if (middle == Middle::decision) {
    QString html = timelineClean(card.latest().content).toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    l.decision = QStaticText(html);
    l.decision.setTextFormat(Qt::RichText);
    l.decision.setTextWidth(inner);
    l.decision.prepare(QTransform(), px(font_, 12.5));
  } else {
    for (const ProgressLog& log : card.logs.mid(0, lineCount))
      l.lines << lm.elidedText(timelineClean(log.content).simplified(), Qt::ElideRight, lineWidth);
  }
  if (middle == Middle::image) l.image = card.latestUrl();
  l.footer = footerText(card);
  l.span = timelineDaySpan(card);
  return l;
}

void _CardTileDelegate::paintCard(QPainter& p, const QRect& rect, const QModelIndex& index,
                                  const MasonryCardState& state) const {
  const TimelineCard* card = model_->cardAt(index.row());
  if (!card) return;
  const bool dark = state.isDark;
  const Layout& l = layoutFor(*card, rect.width());
  const QColor primary = AppTheme::primary(dark);
  const QColor muted = AppTheme::muted(dark);
  const QColor red = timelineColor(TimelineTone::red, dark);
  const int failed = card->failedCount();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);

  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  p.fillPath(frame, state.hovered ? AppTheme::cardHover(dark) : AppTheme::cardBg(dark));
  if (failed > 0)
    p.setPen(QPen(withOpacity(red, 0.6), 1.0));
  else
    p.setPen(QPen(state.hovered ? withOpacity(primary, 0.35) : AppTheme::border(dark), 0.6));
  p.setBrush(Qt::NoBrush);
  p.drawPath(frame);

  const QRect inner = rect.adjusted(kPad, kPad, -kPad, -kPad);
  // Header.
  drawBadge(p, QRectF(inner.left(), inner.top(), kBadge, kBadge), timelineCardVisual(*card), 14, dark, 0.14);
  p.setFont(px(font_, 11));
  p.setPen(muted);
  const QString ageText = timelineRelative(card->latestAt(), context_->now);
  p.drawText(QRect(inner.left(), inner.top(), inner.width(), kBadge), Qt::AlignRight | Qt::AlignVCenter, ageText);
  p.setFont(px(font_, 14, 600));
  p.setPen(AppTheme::onBg(dark));
  p.drawText(QRect(inner.left() + kBadge + 8, inner.top(), inner.width() - kBadge - 8, kBadge),
             Qt::AlignLeft | Qt::AlignVCenter, l.title);

  // Middle.
  const int middleTop = inner.top() + kBadge + 10;
  int linesLeft = inner.left();
  if (l.image) {
    const QRectF thumb(inner.left(), middleTop, kThumbW, kThumbH);
    QImage image;
    const TimelineImages::State s =
        timelineMayPreview(*l.image) ? images_.state(*l.image, *context_, &image) : TimelineImages::State::failed;
    if (s == TimelineImages::State::ready) {
      drawCovered(p, image, thumb, 6);
    } else {
      QPainterPath box;
      box.addRoundedRect(thumb, 6, 6);
      p.fillPath(box, AppTheme::themeFor(nullptr).colorScheme.surfaceContainerHighest);
      if (s == TimelineImages::State::failed)
        p.drawPixmap(
            QRect(int(thumb.center().x()) - 10, int(thumb.center().y()) - 10, 20, 20),
            timelinePixmap(TimelineIcon::brokenImage, 20, AppTheme::faint(dark), p.device()->devicePixelRatioF()));
    }
    linesLeft += kThumbW + 10;
  }
  if (_CardTileDelegate::middleOf(*card) == Middle::decision) {
    p.save();
    p.setClipRect(QRect(inner.left(), middleTop, inner.width(), 3 * kLine), Qt::IntersectClip);
    p.setFont(px(font_, 12.5));
    p.setPen(AppTheme::onBg(dark));
    p.drawStaticText(inner.left(), middleTop, l.decision);
    p.restore();
  } else {
    p.setFont(px(font_, 12.5));
    for (int i = 0; i < l.lines.size(); ++i) {
      const ProgressLog& log = card->logs.at(i);
      const TimelineVisual v = timelineTypeVisual(log.type);
      const int y = middleTop + i * (kLine + 2);
      p.drawPixmap(QRect(linesLeft, y + (kLine - 12) / 2, 12, 12),
                   timelinePixmap(v.icon, 12, timelineColor(v.tone, dark), p.device()->devicePixelRatioF()));
      p.setPen(i == 0 ? AppTheme::onBg(dark) : muted);
      p.drawText(QRect(linesLeft + 18, y, inner.right() - linesLeft - 18, kLine), Qt::AlignLeft | Qt::AlignVCenter,
                 l.lines.at(i));
    }
  }

  // Footer.
  const QRect footer(inner.left(), inner.bottom() - kFooter + 1, inner.width(), kFooter);
  p.setFont(px(font_, 11));
  p.setPen(muted);
  const int done = card->doneCount();
  if (card->category == TimelineCategory::plan && done + failed > 0) {
    const int textW = QFontMetrics(px(font_, 11)).horizontalAdvance(l.footer);
    const QRectF bar(footer.left(), footer.center().y() - 1.5, std::max(0, footer.width() - textW - 10), 4);
    const double greenW = bar.width() * done / double(done + failed);
    p.save();
    QPainterPath track;
    track.addRoundedRect(bar, 2, 2);
    p.setClipPath(track);
    p.fillRect(QRectF(bar.left(), bar.top(), greenW, bar.height()), timelineColor(TimelineTone::green, dark));
    p.fillRect(QRectF(bar.left() + greenW, bar.top(), bar.width() - greenW, bar.height()), red);
    p.restore();
    p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, l.footer);
  } else {
    p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, l.footer);
    if (l.span) p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, *l.span);
  }
  p.restore();
}

QString _CardTileDelegate::accessibleText(const QModelIndex& index) const {
  const TimelineCard* card = model_->cardAt(index.row());
  if (!card) return {};
  return card->title + QStringLiteral(", ") + timelineRelative(card->latestAt(), context_->now) + QStringLiteral(", ") +
         timelineClean(card->latest().content) + QStringLiteral(", ") + footerText(*card);
}

// ---- TimelineDetailModel -----------------------------------------------------------------

TimelineDetailModel::TimelineDetailModel(QObject* parent) : QAbstractListModel(parent) {}

void TimelineDetailModel::setCard(const TimelineCard* card) {
  QList<TimelineDetailRow> rows = card ? timelineDetailRows(*card) : QList<TimelineDetailRow>{};
  if (rows == rows_) return;
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

const TimelineDetailRow* TimelineDetailModel::rowAt(int row) const {
  return row >= 0 && row < rows_.size() ? &rows_.at(row) : nullptr;
}

int TimelineDetailModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant TimelineDetailModel::data(const QModelIndex& index, int role) const {
  const TimelineDetailRow* row = rowAt(index.row());
  if (!row || role != Qt::DisplayRole) return {};
  if (const auto* day = std::get_if<QDate>(row)) return QLocale::c().toString(*day, QStringLiteral("dddd, MMM d"));
  return _DetailDelegate::entryText(std::get<ProgressLog>(*row));
}

// ---- _DetailDelegate ---------------------------------------------------------------------

_DetailDelegate::_DetailDelegate(const TimelineDetailModel* model, const TimelinePaintContext* context, QFont font)
    : model_(model), context_(context), font_(std::move(font)) {}

QString _DetailDelegate::entryText(const ProgressLog& log) {
  return firstUrl(log.content) ? timelineClean(log.content) : log.content.trimmed();
}

const _DetailDelegate::Entry& _DetailDelegate::entryFor(const ProgressLog& log, int width) const {
  const QString key =
      log.logId.isEmpty() ? QString::number(log.createdAt.toMSecsSinceEpoch()) + log.content : log.logId;
  const QString text = entryText(log);
  Entry& e = entries_[key];
  if (e.width == width && e.text == text) return e;
  e = Entry{};
  e.text = text;
  e.width = width;
  const int textWidth = std::max(40, width - kTimeColumn - kEntryBadge - 20);
  QString html = text.toHtmlEscaped();
  html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  e.layout = QStaticText(html);
  e.layout.setTextFormat(Qt::RichText);
  e.layout.setTextWidth(textWidth);
  e.layout.prepare(QTransform(), px(font_, 14));
  e.textHeight = int(std::ceil(e.layout.size().height()));
  e.url = firstUrl(log.content);
  e.picture = e.url && timelineMayPreview(*e.url);
  e.tags = timelineShownTags(log);
  e.tagsHeight = e.tags.isEmpty() ? 0 : 26;
  return e;
}

QRect _DetailDelegate::linkRect(const Entry& e, int width) const {
  if (!e.url) return {};
  const int left = kTimeColumn + kEntryBadge + 20;
  const int w = std::min(kPreviewW, width - left);
  return {left, 6 + e.textHeight + 6, w, e.picture ? kPreviewH : kChipH};
}

int _DetailDelegate::cardHeight(const QModelIndex& index, int width) const {
  const TimelineDetailRow* row = model_->rowAt(index.row());
  if (!row) return 1;
  if (std::holds_alternative<QDate>(*row)) return kHeadingH;
  const Entry& e = entryFor(std::get<ProgressLog>(*row), width);
  int h = 6 + std::max(e.textHeight, kEntryBadge);
  if (e.url) h += 6 + (e.picture ? kPreviewH : kChipH);
  if (e.tagsHeight) h += 6 + e.tagsHeight;
  return h + 6;
}

void _DetailDelegate::paintCard(QPainter& p, const QRect& rect, const QModelIndex& index,
                                const MasonryCardState& state) const {
  const TimelineDetailRow* row = model_->rowAt(index.row());
  if (!row) return;
  const bool dark = state.isDark;
  const QColor muted = AppTheme::muted(dark);
  const QColor primary = AppTheme::primary(dark);
  const qreal dpr = p.device()->devicePixelRatioF();
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  if (const auto* day = std::get_if<QDate>(row)) {
    const QFont f = px(font_, 11.5, 700);
    p.setFont(f);
    p.setPen(primary);
    const QString text = QLocale::c().toString(*day, QStringLiteral("dddd, MMM d"));
    const int w = QFontMetrics(f).horizontalAdvance(text);
    p.drawText(QRect(rect.left(), rect.top(), w + 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    p.setPen(QPen(AppTheme::border(dark), 0.8));
    const int y = rect.center().y();
    p.drawLine(rect.left() + w + 10, y, rect.right(), y);
    p.restore();
    return;
  }
  const ProgressLog& log = std::get<ProgressLog>(*row);
  const Entry& e = entryFor(log, rect.width());
  if (state.hovered) {
    QPainterPath hover;
    hover.addRoundedRect(QRectF(rect), 8, 8);
    p.fillPath(hover, withOpacity(AppTheme::cardHover(dark), 0.6));
  }
  QFont time = px(font_, 11);
  p.setFont(time);
  p.setPen(muted);
  p.drawText(QRect(rect.left(), rect.top() + 6, kTimeColumn, kEntryBadge), Qt::AlignLeft | Qt::AlignVCenter,
             QLocale::c().toString(log.createdAt.toLocalTime(), QStringLiteral("HH:mm")));
  drawBadge(p, QRectF(rect.left() + kTimeColumn, rect.top() + 6, kEntryBadge, kEntryBadge),
            timelineTypeVisual(log.type), 12, dark, 0.13);
  const int textLeft = rect.left() + kTimeColumn + kEntryBadge + 20;
  p.setFont(px(font_, 14));
  p.setPen(AppTheme::onBg(dark));
  p.drawStaticText(textLeft, rect.top() + 6, e.layout);
  int y = rect.top() + 6 + std::max(e.textHeight, kEntryBadge);
  if (e.url) {
    const QRect link = linkRect(e, rect.width()).translated(rect.topLeft());
    y = link.bottom() + 1;
    QImage image;
    const TimelineImages::State s = e.picture ? images_.state(*e.url, *context_, &image) : TimelineImages::State::none;
    if (s == TimelineImages::State::ready) {
      drawCovered(p, image, QRectF(link), 8);
    } else if (e.picture) {
      QPainterPath box;
      box.addRoundedRect(QRectF(link), 8, 8);
      p.fillPath(box, AppTheme::themeFor(nullptr).colorScheme.surfaceContainerHighest);
      if (s == TimelineImages::State::failed)
        p.drawPixmap(QRect(link.center().x() - 12, link.center().y() - 12, 24, 24),
                     timelinePixmap(TimelineIcon::brokenImage, 24, AppTheme::faint(dark), dpr));
    } else {
      QPainterPath chip;
      chip.addRoundedRect(QRectF(link).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
      const QColor fill = AppTheme::themeFor(nullptr).colorScheme.surfaceContainerHighest;
      p.fillPath(chip, state.hoveredControl == Link ? fill : withOpacity(fill, 0.5));
      p.setPen(QPen(withOpacity(AppTheme::border(dark), 0.4), 0.5));
      p.drawPath(chip);
      p.drawPixmap(QRect(link.left() + 10, link.center().y() - 7, 14, 14),
                   timelinePixmap(TimelineIcon::link, 14, primary, dpr));
      p.drawPixmap(QRect(link.right() - 24, link.center().y() - 7, 14, 14),
                   timelinePixmap(TimelineIcon::openInNew, 14, AppTheme::faint(dark), dpr));
      const QFont lf = px(font_, 12);
      p.setFont(lf);
      p.setPen(AppTheme::onBg(dark));
      const QRect label(link.left() + 30, link.top(), link.width() - 60, link.height());
      p.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetrics(lf).elidedText(timelineLinkLabel(*e.url), Qt::ElideRight, label.width()));
    }
  }
  if (!e.tags.isEmpty()) {
    const QFont tf = px(font_, 10.5);
    p.setFont(tf);
    int x = textLeft;
    const int top = y + 6;
    for (const QString& tag : e.tags) {
      const QString shown = QFontMetrics(tf).elidedText(tag, Qt::ElideRight, 160);
      const int w = QFontMetrics(tf).horizontalAdvance(shown) + 14;
      if (x + w > rect.right()) break;
      QPainterPath pill;
      pill.addRoundedRect(QRectF(x, top, w, 20), 10, 10);
      p.fillPath(pill, AppTheme::themeFor(nullptr).colorScheme.surfaceContainerHighest);
      p.setPen(muted);
      p.drawText(QRect(x, top, w, 20), Qt::AlignCenter, shown);
      x += w + 6;
    }
  }
  p.restore();
}

QList<MasonryControl> _DetailDelegate::controls(const QModelIndex& index, const QSize& size) const {
  const TimelineDetailRow* row = model_->rowAt(index.row());
  if (!row || !std::holds_alternative<ProgressLog>(*row)) return {};
  const Entry& e = entryFor(std::get<ProgressLog>(*row), size.width());
  if (!e.url) return {};
  return {MasonryControl{Link, linkRect(e, size.width()), QObject::tr("Open %1").arg(timelineLinkLabel(*e.url))}};
}

QString _DetailDelegate::accessibleText(const QModelIndex& index) const {
  const TimelineDetailRow* row = model_->rowAt(index.row());
  if (!row) return {};
  if (const auto* day = std::get_if<QDate>(row)) return QLocale::c().toString(*day, QStringLiteral("dddd, MMM d"));
  const ProgressLog& log = std::get<ProgressLog>(*row);
  QString text = QLocale::c().toString(log.createdAt.toLocalTime(), QStringLiteral("HH:mm")) + QStringLiteral(", ") +
                 entryText(log);
  if (const auto url = firstUrl(log.content)) text += QStringLiteral(", link ") + timelineLinkLabel(*url);
  return text;
}

// ---- _DetailList -------------------------------------------------------------------------

_DetailList::_DetailList(QWidget* parent) : MasonryView(10'000, parent) {
  setColumnRule([](int) { return 1; });
}

void _DetailList::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    if (currentRow() >= 0) emit copyRequested(currentRow());
    return;
  }
  MasonryView::keyPressEvent(event);
}

// ---- _DetailHeader -----------------------------------------------------------------------

_DetailHeader::_DetailHeader(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("timelineDetailHeader"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 10, 12, 10);
  row->setSpacing(10);
  back_ = new QToolButton(this);
  back_->setAutoRaise(true);
  back_->setToolTip(tr("Back to all activity (Esc)"));
  back_->setIconSize(QSize(20, 20));
  badge_ = new QLabel(this);
  badge_->setFixedSize(30, 30);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = new QLabel(this);
  title_->setTextFormat(Qt::PlainText);
  title_->setWordWrap(true);
  subtitle_ = new QLabel(this);
  subtitle_->setTextFormat(Qt::PlainText);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  openPlans_ = new QPushButton(tr("Open in Plans"), this);
  openPlans_->setProperty("hvRole", QStringLiteral("text"));
  row->addWidget(back_, 0, Qt::AlignVCenter);
  row->addWidget(badge_, 0, Qt::AlignVCenter);
  row->addLayout(texts, 1);
  row->addWidget(openPlans_, 0, Qt::AlignVCenter);
  connect(back_, &QToolButton::clicked, this, &_DetailHeader::back);
  connect(openPlans_, &QPushButton::clicked, this, &_DetailHeader::openPlans);
}

QString _DetailHeader::subtitleOf(const TimelineCard& card) {
  QStringList parts{timelineEvents(int(card.logs.size()))};
  if (card.doneCount() > 0) parts << QString::number(card.doneCount()) + QStringLiteral(" done");
  if (card.failedCount() > 0) parts << QString::number(card.failedCount()) + QStringLiteral(" failed");
  if (card.plan) parts << card.plan->status;
  return parts.join(QStringLiteral(" \u00B7 "));
}

void _DetailHeader::render(const TimelineCard& card, bool isDark, bool openInPlans) {
  const bool failed = card.hasFailure();
  setStyleSheet(QStringLiteral("#timelineDetailHeader{background:%1;border:%2px solid %3;border-radius:12px;}")
                    .arg(AppTheme::cardBg(isDark).name(), failed ? QStringLiteral("1") : QStringLiteral("0.6"),
                         failed ? withOpacity(timelineColor(TimelineTone::red, isDark), 0.6).name(QColor::HexArgb)
                                : AppTheme::border(isDark).name()));
  back_->setIcon(timelineIcon(TimelineIcon::arrowBack, 20, AppTheme::onBg(isDark)));
  const qreal dpr = devicePixelRatioF();
  QPixmap badge(QSize(30, 30) * dpr);
  badge.setDevicePixelRatio(dpr);
  badge.fill(Qt::transparent);
  {
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing);
    drawBadge(p, QRectF(0, 0, 30, 30), timelineCardVisual(card), 16, isDark, 0.14);
  }
  badge_->setPixmap(badge);
  title_->setText(card.title);
  QFont tf = title_->font();
  tf.setPixelSize(16);
  tf.setWeight(QFont::DemiBold);
  title_->setFont(tf);
  title_->setMaximumHeight(QFontMetrics(tf).lineSpacing() * 2 + 2);
  subtitle_->setText(subtitleOf(card));
  QFont sf = subtitle_->font();
  sf.setPixelSize(12);
  subtitle_->setFont(sf);
  QPalette pal = subtitle_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::muted(isDark));
  subtitle_->setPalette(pal);
  openPlans_->setIcon(timelineIcon(TimelineIcon::map, 16, AppTheme::primary(isDark)));
  openPlans_->setVisible(openInPlans);
  setAccessibleName(card.title + QStringLiteral(", ") + subtitleOf(card));
}

QString _DetailHeader::titleText() const { return title_->text(); }
QString _DetailHeader::subtitleText() const { return subtitle_->text(); }

}  // namespace hv
