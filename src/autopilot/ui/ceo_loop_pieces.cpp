#include "autopilot/ui/ceo_loop_pieces.h"

#include "shared/ui/flow_layout.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QEasingCurve>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace hv {

namespace {

QString ceoIconSvg(CeoIcon icon) {
  switch (icon) {
    case CeoIcon::rocket:
      return QStringLiteral(
          R"(<path class="s" d="M12 3c3 2 4.5 5 4.5 9l-2 4h-5l-2-4C7.5 8 9 5 12 3z"/>)"
          R"(<circle class="f" cx="12" cy="10" r="1.6"/><path class="s" d="M9.5 16l-2 4M14.5 16l2 4"/>)");
    case CeoIcon::review:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/><path class="s" d="M8 9h8M8 12h5"/>)");
    case CeoIcon::pause:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M10 8.5v7M14 8.5v7"/>)");
    case CeoIcon::checkCircle:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M8 12.5l2.7 2.7L16.5 9"/>)");
    case CeoIcon::cancel:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M9 9l6 6M15 9l-6 6"/>)");
    case CeoIcon::flag:
      return QStringLiteral(R"(<path class="s" d="M5 21V4M5 4h11l-2 4 2 4H5"/>)");
    case CeoIcon::dot:
      return QStringLiteral(R"(<circle class="f" cx="12" cy="12" r="5"/>)");
    case CeoIcon::hourglass:
      return QStringLiteral(
          R"(<path class="s" d="M7 3h10M7 21h10M8 3c0 5 8 5 8 9s-8 4-8 9M16 3c0 5-8 5-8 9s8 4 8 9"/>)");
    case CeoIcon::refresh:
      return QStringLiteral(R"(<path class="s" d="M19 12a7 7 0 1 1-2.05-4.95M19 4.5V8h-3.5"/>)");
    case CeoIcon::restart:
      return QStringLiteral(R"(<path class="s" d="M5 12a7 7 0 1 0 2.05-4.95M5 4.5V8h3.5"/>)");
    case CeoIcon::play:
      return QStringLiteral(R"(<path class="f" d="M8 5v14l11-7z"/>)");
    case CeoIcon::error:
      return QStringLiteral(R"(<circle class="s" cx="12" cy="12" r="9"/><path class="s" d="M12 7.5v5.5"/>)"
                            R"(<circle class="f" cx="12" cy="16.5" r="1.1"/>)");
    case CeoIcon::handyman:
      return QStringLiteral(
          R"(<path class="s" d="M14.7 6.3a4 4 0 0 0-5.4 5.4L4 17l3 3 5.3-5.3a4 4 0 0 0 5.4-5.4l-2.5 2.5-2.5-.5-.5-2.5z"/>)");
    case CeoIcon::download:
      return QStringLiteral(R"(<path class="s" d="M12 4v11M7.5 10.5L12 15l4.5-4.5M5 19.5h14"/>)");
    case CeoIcon::summary:
      return QStringLiteral(R"(<rect class="s" x="5" y="3.5" width="14" height="17" rx="2"/>)"
                            R"(<path class="s" d="M8.5 8h7M8.5 12h7M8.5 16h4"/>)");
    case CeoIcon::parking:
      return QStringLiteral(R"(<rect class="s" x="4" y="4" width="16" height="16" rx="3"/>)"
                            R"(<path class="s" d="M10 17V7.5h3a2.5 2.5 0 0 1 0 5h-3"/>)");
    case CeoIcon::architecture:
      return QStringLiteral(
          R"(<path class="s" d="M12 3L6 20M12 3l6 17M8 14h8"/><circle class="s" cx="12" cy="4" r="1.4"/>)");
    case CeoIcon::chatRead:
      return QStringLiteral(R"(<path class="s" d="M4 5h16v11H9l-5 4z"/><path class="s" d="M8.5 10.5l2 2 4-4"/>)");
    case CeoIcon::sparkle:
      return QStringLiteral(R"(<path class="s" d="M12 3l1.8 5.2L19 10l-5.2 1.8L12 17l-1.8-5.2L5 10l5.2-1.8z"/>)"
                            R"(<path class="s" d="M18.5 15.5l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z"/>)");
    case CeoIcon::check:
      return QStringLiteral(R"(<path class="s" d="M5 12.5l4.5 4.5L19 7.5"/>)");
    case CeoIcon::close:
      return QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
    case CeoIcon::warning:
      return QStringLiteral(R"(<path class="s" d="M12 3.5L2.5 20h19z"/><path class="s" d="M12 10v4.5"/>)"
                            R"(<circle class="f" cx="12" cy="17.3" r="1.1"/>)");
  }
  return {};
}

constexpr int kCeoRailWidth = 28;
constexpr int kCeoDot = 20;
constexpr int kCeoGap = 14;
constexpr int kCeoLastGap = 4;

QFont ceoSmallFont(const QFont& base, double size, QFont::Weight weight = QFont::Normal) {
  QFont font = base;
  font.setPointSizeF(size);
  font.setWeight(weight);
  return font;
}

}  // namespace

QPixmap ceoIcon(CeoIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  return lineIconPixmap(ceoIconSvg(icon), size, color, devicePixelRatio);
}

QColor ceoTint(QRgb rgb, double alpha) {
  QColor c = QColor::fromRgba(rgb);
  c.setAlphaF(alpha);
  return c;
}

void ceoSetTextColor(QWidget* label, const QColor& color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, color);
  pal.setColor(QPalette::Text, color);
  label->setPalette(pal);
}

QLabel* ceoLabel(const QString& text, QWidget* parent, double pointSize, QFont::Weight weight, const QColor& color) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);  // service and model text is never markup
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPointSizeF(pointSize);
  f.setWeight(weight);
  label->setFont(f);
  ceoSetTextColor(label, color);
  return label;
}

_CeoBusyButton::_CeoBusyButton(const QString& label, CeoIcon icon, const QColor& content, QWidget* parent)
    : QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), parent),
      label_(label),
      spinner_(new ProgressRing(this, 14)) {
  setAccessibleName(label);
  QIcon shown;
  shown.addPixmap(ceoIcon(icon, 16, content, 1.0));
  shown.addPixmap(ceoIcon(icon, 16, content, 2.0));
  icon_ = shown;
  setIcon(icon_);
  setIconSize(QSize(16, 16));
  setCursor(Qt::PointingHandCursor);
  spinner_->setColor(content);
  spinner_->hide();
}

void _CeoBusyButton::setBusy(bool busy, const QString& busyLabel, bool keepIcon) {
  busy_ = busy;
  busyLabel_ = busyLabel;
  setEnabled(!busy);
  const bool spin = busy && !keepIcon;
  if (spin) {
    // A blank icon keeps the spinner's room where the icon was.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    setIcon(QIcon(blank));
  } else {
    setIcon(icon_);
  }
  // A "&" in a label is text, not a mnemonic.
  setText(QString(busy && !busyLabel.isEmpty() ? busyLabel : label_).replace(QLatin1Char('&'), QStringLiteral("&&")));
  setAccessibleDescription(busy ? (busyLabel.isEmpty() ? tr("Waiting…") : busyLabel) : QString());
  spinner_->setVisible(spin);
  if (spin) spinner_->move(placeForSpinner());
}

QPoint _CeoBusyButton::placeForSpinner() const {
  const int textWidth =
      fontMetrics().horizontalAdvance(QString(text()).replace(QStringLiteral("&&"), QStringLiteral("&")));
  const int contentWidth = 16 + 6 + textWidth;
  return {std::max(6, (width() - contentWidth) / 2 - 1), (height() - spinner_->height()) / 2};
}

void _CeoBusyButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  spinner_->move(placeForSpinner());
}

CeoLogLook _iconForType(ProgressLogType type) {
  switch (type) {
    case ProgressLogType::autopilotStarted:
      return {CeoIcon::rocket, ceo_colors::blue};
    case ProgressLogType::ceoReview:
      return {CeoIcon::review, ceo_colors::purple};
    case ProgressLogType::ceoAwaitingApproval:
      return {CeoIcon::pause, ceo_colors::amber};
    case ProgressLogType::ceoApproved:
      return {CeoIcon::checkCircle, ceo_colors::green};
    case ProgressLogType::ceoRejected:
      return {CeoIcon::cancel, ceo_colors::red};
    case ProgressLogType::autopilotCompleted:
      return {CeoIcon::flag, ceo_colors::green};
    default:
      return {CeoIcon::dot, ceo_colors::grey};
  }
}

// ---- The log -----------------------------------------------------------------------------

CeoLogModel::CeoLogModel(QObject* parent) : QAbstractListModel(parent) {}

void CeoLogModel::setEntries(const QList<ProgressLog>& entries) {
  if (entries == entries_) return;
  const qsizetype known = entries_.size();
  const bool extends = entries.size() > known && std::equal(entries_.begin(), entries_.end(), entries.begin());
  if (!extends) {
    beginResetModel();
    entries_ = entries;
    endResetModel();
    return;
  }
  beginInsertRows({}, static_cast<int>(known), static_cast<int>(entries.size() - 1));
  entries_ = entries;
  endInsertRows();
  // The entry that was last gets its rail line now.
  if (known > 0) emit dataChanged(index(static_cast<int>(known - 1)), index(static_cast<int>(known - 1)));
}

int CeoLogModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant CeoLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= entries_.size()) return {};
  const ProgressLog& log = entries_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return log.content;
    case Qt::AccessibleTextRole:
      return log.content + QStringLiteral(", ") +
             QLocale().toString(log.createdAt.toLocalTime(), QStringLiteral("HH:mm · MMM d"));
    case TypeRole:
      return static_cast<int>(log.type);
    case TimeRole:
      return QLocale().toString(log.createdAt.toLocalTime(), QStringLiteral("HH:mm · MMM d"));
    case IsLastRole:
      return index.row() == entries_.size() - 1;
    default:
      return {};
  }
}

_CeoLogTile::_CeoLogTile(bool isDark, QObject* parent) : QStyledItemDelegate(parent), isDark_(isDark) {}

int _CeoLogTile::textHeight(const QString& text, int width, const QFont& font) const {
  const QString key = QString::number(width) + QLatin1Char('\n') + text;
  if (const auto it = heights_.constFind(key); it != heights_.constEnd()) return *it;
  const QFontMetrics fm(font);
  const int h = fm.boundingRect(QRect(0, 0, std::max(40, width), 100000), Qt::TextWordWrap, text).height();
  if (heights_.size() > 2000) heights_.clear();
  heights_.insert(key, h);
  return h;
}

QSize _CeoLogTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
  const int viewWidth = view ? view->viewport()->width() : 0;
  const int width = viewWidth > 40 ? viewWidth : (option.rect.width() > 0 ? option.rect.width() : 320);
  const int textWidth = width - kCeoRailWidth - 8;
  const QFont main = ceoSmallFont(option.font, 9.5, QFont::Medium);
  const QFont small = ceoSmallFont(option.font, 8.5);
  const int h = textHeight(index.data(Qt::DisplayRole).toString(), textWidth, main) + 2 + QFontMetrics(small).height();
  const bool last = index.data(CeoLogModel::IsLastRole).toBool();
  return {width, std::max(kCeoDot, h) + (last ? kCeoLastGap : kCeoGap)};
}

void _CeoLogTile::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  const QRect r = option.rect;
  if (option.state & QStyle::State_Selected) {
    p->fillRect(r, AppTheme::cardHover(isDark_));
  }
  const auto look = _iconForType(static_cast<ProgressLogType>(index.data(CeoLogModel::TypeRole).toInt()));
  const QColor color = QColor::fromRgba(look.color);
  const bool last = index.data(CeoLogModel::IsLastRole).toBool();
  const int cx = r.left() + kCeoRailWidth / 2;
  if (!last) {
    p->fillRect(QRect(cx - 1, r.top() + kCeoDot, 2, r.height() - kCeoDot), ceoTint(look.color, 0.2));
  }
  p->setPen(Qt::NoPen);
  p->setBrush(ceoTint(look.color, 0.9));
  p->drawEllipse(QRect(cx - kCeoDot / 2, r.top(), kCeoDot, kCeoDot));
  p->drawPixmap(QRect(cx - 6, r.top() + kCeoDot / 2 - 6, 12, 12), ceoIcon(look.icon, 12, Qt::white));

  const QFont main = ceoSmallFont(option.font, 9.5, QFont::Medium);
  const QFont small = ceoSmallFont(option.font, 8.5);
  const int x = r.left() + kCeoRailWidth + 8;
  const int textWidth = r.right() - x;
  const QString text = index.data(Qt::DisplayRole).toString();
  const int h = textHeight(text, textWidth, main);
  p->setFont(main);
  p->setPen(color);
  p->drawText(QRect(x, r.top() + 1, textWidth, h), Qt::TextWordWrap, text);
  p->setFont(small);
  p->setPen(AppTheme::muted(isDark_));
  p->drawText(QRect(x, r.top() + 1 + h + 2, textWidth, QFontMetrics(small).height()), Qt::AlignLeft,
              index.data(CeoLogModel::TimeRole).toString());
  if (option.state & QStyle::State_HasFocus) {
    p->setPen(QPen(AppTheme::primary(isDark_), 2));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 4, 4);
  }
  p->restore();
}

CeoLogList::CeoLogList(bool isDark, QWidget* parent) : QListView(parent), model_(new CeoLogModel(this)) {
  setModel(model_);
  setItemDelegate(new _CeoLogTile(isDark, this));
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setUniformItemSizes(false);
  setWordWrap(true);
  setAccessibleName(tr("Autopilot activity"));
  setProperty("hvFocusBorder", true);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  // Follow the end only while the reader is there: a reader who scrolled up to read an
  // older entry keeps their place until they scroll back down. Rows are laid out late
  // (their heights depend on the width), so the end is kept whenever the range grows.
  QScrollBar* bar = verticalScrollBar();
  connect(bar, &QScrollBar::valueChanged, this, [this] { following_ = isAtEnd(); });
  connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
    if (following_ && !fitsContents_) verticalScrollBar()->setValue(max);
  });
}

bool CeoLogList::isAtEnd() const {
  const QScrollBar* bar = verticalScrollBar();
  return bar->value() >= bar->maximum() - 2;
}

void CeoLogList::setEntries(const QList<ProgressLog>& entries) {
  model_->setEntries(entries);
  if (fitsContents_) fitHeight();
}

void CeoLogList::setFitsContents(bool fits) {
  fitsContents_ = fits;
  setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  if (fits) fitHeight();
}

void CeoLogList::fitHeight() {
  int height = 0;
  for (int row = 0; row < model_->rowCount(); ++row) height += sizeHintForRow(row);
  setFixedHeight(height + 2 * frameWidth() + 2);
}

void CeoLogList::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // Row heights depend on the width.
  scheduleDelayedItemsLayout();
  if (fitsContents_ && event->size().width() != event->oldSize().width()) fitHeight();
}

// ---- Topics ------------------------------------------------------------------------------

namespace {

/// One rounded chip of the topics row.
class _TopicChipLabel : public QLabel {
 public:
  _TopicChipLabel(const TopicChip& chip, bool isDark, QWidget* parent) : QLabel(chip.text, parent), chip_(chip) {
    setTextFormat(Qt::PlainText);  // extra keys are the service's text
    setContentsMargins(10, 3, 10, 3);
    QFont f = font();
    f.setPointSizeF(8.5);
    f.setWeight(chip.kind == TopicChip::Kind::covered ? QFont::DemiBold : QFont::Normal);
    setFont(f);
    ceoSetTextColor(this, chip.kind == TopicChip::Kind::open ? AppTheme::muted(isDark) : AppTheme::success(isDark));
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill, border;
    switch (chip_.kind) {
      case TopicChip::Kind::covered:
        fill = ceoTint(ceo_colors::green, 0.12);
        border = ceoTint(ceo_colors::green, 0.3);
        break;
      case TopicChip::Kind::open:
        fill = ceoTint(ceo_colors::grey, 0.08);
        border = ceoTint(ceo_colors::grey, 0.2);
        break;
      case TopicChip::Kind::extra:
        fill = ceoTint(ceo_colors::teal, 0.1);
        border = ceoTint(ceo_colors::teal, 0.3);
        break;
    }
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.end();
    QLabel::paintEvent(event);
  }

 private:
  TopicChip chip_;
};

}  // namespace

_TopicsCoveredRow::_TopicsCoveredRow(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  heading_ = ceoLabel(tr("Topics covered"), this, 9, QFont::Medium, AppTheme::muted(isDark));
  flow_ = new QWidget(this);
  new FlowLayout(flow_, 6, 6);
  column->addWidget(heading_);
  column->addWidget(flow_);
  setVisible(false);
}

void _TopicsCoveredRow::setTopics(const QStringList& topics) {
  QList<TopicChip> chips = topicChips(topics);
  if (chips == chips_ && !chips.isEmpty()) return;
  chips_ = std::move(chips);
  auto* flow = flow_->layout();
  while (QLayoutItem* item = flow->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const TopicChip& chip : chips_) flow->addWidget(new _TopicChipLabel(chip, isDark_, flow_));
  setAccessibleName(tr("Topics covered"));
  setVisible(!chips_.isEmpty());
}

// ---- Progress bar ------------------------------------------------------------------------

_SpineProgressBar::_SpineProgressBar(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(34);
}

void _SpineProgressBar::setAutopilot(const AutopilotState& autopilot) {
  progress_ = spineProgress(autopilot);
  setAccessibleName(tr("Milestone progress %1%").arg(progress_.percent));
  update();
}

void _SpineProgressBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor accent = progress_.complete() ? QColor::fromRgba(ceo_colors::green) : AppTheme::primary(isDark_);
  QFont f = font();
  f.setPointSizeF(9);
  p.setFont(f);
  p.setPen(AppTheme::muted(isDark_));
  const QRect line(0, 0, width(), 20);
  p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, tr("Milestone progress"));
  QFont bold = f;
  bold.setBold(true);
  const QString percent = QStringLiteral("%1%").arg(progress_.percent);
  int right = width();
  if (!progress_.doneNote.isEmpty()) {
    const int w = QFontMetrics(f).horizontalAdvance(progress_.doneNote);
    p.drawText(QRect(right - w, 0, w, 20), Qt::AlignRight | Qt::AlignVCenter, progress_.doneNote);
    right -= w + 6;
  }
  p.setFont(bold);
  p.setPen(accent);
  p.drawText(QRect(0, 0, right, 20), Qt::AlignRight | Qt::AlignVCenter, percent);
  const QRectF track(0, 25, width(), 5);
  p.setPen(Qt::NoPen);
  QColor outline = AppTheme::border(isDark_);
  outline.setAlphaF(0.2 * outline.alphaF() + 0.2);
  p.setBrush(outline);
  p.drawRoundedRect(track, 2.5, 2.5);
  p.setBrush(accent);
  p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * progress_.percent / 100.0, track.height()), 2.5,
                    2.5);
}

// ---- Roadmap card ------------------------------------------------------------------------

namespace {
constexpr int kRoadmapPad = 16;
constexpr int kRoadmapHeading = 28;
constexpr int kRoadmapRow = 34;
constexpr int kRoadmapMarker = 22;
}  // namespace

_CeoRoadmapCard::_CeoRoadmapCard(bool isDark, QWidget* parent) : QWidget(parent), isDark_(isDark) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  set({}, std::nullopt);
}

void _CeoRoadmapCard::set(const QStringList& topics, const std::optional<AutopilotState>& autopilot) {
  card_ = roadmapCard(topics, autopilot);
  QStringList spoken{card_.heading};
  if (!card_.percentText.isEmpty()) spoken << card_.percentText;
  for (const RoadmapRow& row : card_.rows) {
    const QString state = row.mark == RoadmapRow::Mark::done      ? tr("done")
                          : row.mark == RoadmapRow::Mark::current ? tr("current")
                                                                  : tr("open");
    spoken << row.text + QStringLiteral(" (") + state + QLatin1Char(')');
  }
  setAccessibleName(card_.heading);
  setAccessibleDescription(spoken.join(QStringLiteral("; ")));
  updateGeometry();
  update();
}

QSize _CeoRoadmapCard::sizeHint() const {
  return {320, kRoadmapPad * 2 + kRoadmapHeading + static_cast<int>(card_.rows.size()) * kRoadmapRow};
}

void _CeoRoadmapCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor outline = AppTheme::border(isDark_);
  outline.setAlphaF(outline.alphaF() * 0.5);
  p.setPen(QPen(outline, 1));
  p.setBrush(AppTheme::cardBg(isDark_));
  p.drawRoundedRect(box, 12, 12);

  const QColor primary = AppTheme::primary(isDark_);
  const QColor green = QColor::fromRgba(ceo_colors::green);
  const QColor muted = AppTheme::muted(isDark_);
  const QColor success = AppTheme::success(isDark_);
  QFont base = font();
  base.setPointSizeF(10);
  QFont bold = base;
  bold.setBold(true);
  p.setFont(bold);
  p.setPen(AppTheme::onBg(isDark_));
  const QRect heading(kRoadmapPad, kRoadmapPad, width() - 2 * kRoadmapPad, 20);
  p.drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, card_.heading);
  if (!card_.percentText.isEmpty()) {
    p.setPen(card_.percentComplete ? green : primary);
    p.drawText(heading, Qt::AlignRight | Qt::AlignVCenter, card_.percentText);
  }
  int y = kRoadmapPad + kRoadmapHeading;
  const int mx = kRoadmapPad;
  for (int i = 0; i < card_.rows.size(); ++i) {
    const RoadmapRow& row = card_.rows.at(i);
    const QRectF marker(mx, y, kRoadmapMarker, kRoadmapMarker);
    if (i + 1 < card_.rows.size()) {
      QColor connector = AppTheme::border(isDark_);
      connector.setAlphaF(connector.alphaF() * 0.6);
      p.fillRect(QRectF(marker.center().x() - 1, marker.bottom() + 2, 2, kRoadmapRow - kRoadmapMarker - 4), connector);
    }
    QFont text = base;
    QColor textColor = muted;
    switch (row.mark) {
      case RoadmapRow::Mark::done:
        p.setPen(QPen(green, 1.5));
        p.setBrush(ceoTint(ceo_colors::green, 0.2));
        p.drawEllipse(marker.adjusted(1, 1, -1, -1));
        p.drawPixmap(marker.adjusted(4, 4, -4, -4).toRect(), ceoIcon(CeoIcon::check, 14, green));
        text.setWeight(QFont::DemiBold);
        textColor = success;
        break;
      case RoadmapRow::Mark::current: {
        QColor fill = primary;
        fill.setAlphaF(0.15);
        p.setPen(QPen(primary, 1.5));
        p.setBrush(fill);
        p.drawEllipse(marker.adjusted(1, 1, -1, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(primary);
        p.drawEllipse(marker.center(), 4, 4);
        text.setWeight(QFont::DemiBold);
        textColor = primary;
        break;
      }
      case RoadmapRow::Mark::open: {
        QColor fill = primary;
        fill.setAlphaF(card_.phases ? 0.05 : 0.08);
        p.setPen(QPen(AppTheme::border(isDark_), 1));
        p.setBrush(fill);
        p.drawEllipse(marker.adjusted(1, 1, -1, -1));
        QFont number = base;
        number.setPointSizeF(8);
        p.setFont(number);
        p.setPen(muted);
        p.drawText(marker, Qt::AlignCenter, QString::number(row.number));
        break;
      }
    }
    p.setFont(text);
    p.setPen(textColor);
    p.drawText(QRect(mx + kRoadmapMarker + 10, y, width() - mx - kRoadmapMarker - 10 - kRoadmapPad, kRoadmapMarker),
               Qt::AlignLeft | Qt::AlignVCenter, row.text);
    y += kRoadmapRow;
  }
}

// ---- Pulsing indicator -------------------------------------------------------------------

_PulsingIndicator::_PulsingIndicator(QColor color, QWidget* parent)
    : QWidget(parent), color_(std::move(color)), ctrl_(new QVariantAnimation(this)) {
  setFixedSize(24, 24);
  ctrl_->setStartValue(0.0);
  ctrl_->setEndValue(1.0);
  ctrl_->setDuration(1200);
  ctrl_->setLoopCount(-1);
  connect(ctrl_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

bool _PulsingIndicator::isAnimating() const { return ctrl_->state() == QAbstractAnimation::Running; }

void _PulsingIndicator::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ctrl_->start();
}

void _PulsingIndicator::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ctrl_->stop();
}

void _PulsingIndicator::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(ctrl_->currentValue().toDouble());
  const double scale = 0.8 + 0.6 * t;
  const double opacity = 0.8 - 0.8 * t;
  const QPointF c = QRectF(rect()).center();
  QColor halo = color_;
  halo.setAlphaF(opacity * 0.3);
  p.setPen(Qt::NoPen);
  p.setBrush(halo);
  p.drawEllipse(c, 8 * scale, 8 * scale);
  p.setBrush(color_);
  p.drawEllipse(c, 5, 5);
}

// ---- Empty canvas ------------------------------------------------------------------------

_EmptyCanvas::_EmptyCanvas(bool isDark, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 24, 16, 24);
  column->setSpacing(6);
  auto* icon = new QLabel(this);
  icon->setPixmap(ceoIcon(CeoIcon::hourglass, 32, AppTheme::iconMuted(isDark), devicePixelRatioF()));
  icon->setAlignment(Qt::AlignCenter);
  auto* title = ceoLabel(tr("Warming up the group chat…"), this, 10.5, QFont::Medium, AppTheme::muted(isDark));
  title->setAlignment(Qt::AlignCenter);
  auto* hint =
      ceoLabel(tr("Activity will appear here as the Autopilot runs"), this, 9, QFont::Normal, AppTheme::muted(isDark));
  hint->setAlignment(Qt::AlignCenter);
  column->addStretch(1);
  column->addWidget(icon);
  column->addWidget(title);
  column->addWidget(hint);
  column->addStretch(1);
}

}  // namespace hv
