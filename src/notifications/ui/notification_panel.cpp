#include "notifications/ui/notification_panel.h"

#include "notifications/notifications_cubit.h"
#include "notifications/ui/notification_list.h"
#include "notifications/ui/notification_look.h"
#include "platform/clock.h"
#include "shared/ui/flow_layout.h"
#include "shared/ui/ws_filter_chip.h"
#include "theme/app_theme.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {

/// The status look of a filter chip: 12 px text, weight 600 in the main text colour when
/// selected (500, muted otherwise), the status container and border of its colour.
std::function<PillChipLook(const ThemeData&)> statusChipLook(std::optional<NotificationType> type) {
  return [type](const ThemeData& theme) {
    const bool dark = theme.isDark;
    const QColor color = type ? notificationColor(*type, dark) : theme.palette.primary;
    const QColor fill = AppTheme::statusContainer(color, dark);
    return PillChipLook{.textSize = 12,
                        .selectedWeight = 600,
                        .plainWeight = 500,
                        .selectedText = theme.palette.onBg,
                        .plainText = theme.palette.muted,
                        .selectedFill = fill,
                        .plainFill = withOpacity(fill, 0),
                        .selectedBorder = AppTheme::statusBorder(color, dark),
                        .plainBorder = theme.palette.border,
                        .borderWidth = 1,
                        .fadeMs = 140};
  };
}

/// The amber notice box: painted with the needs-you colour's container and border.
class NoticeBox : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = AppTheme::isDark(this);
    const QColor amber = notificationColor(NotificationType::needsYou, dark);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::statusBorder(amber, dark), 1));
    p.setBrush(AppTheme::statusContainer(amber, dark));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
};

QString chipText(const QString& label, int count) { return label + QStringLiteral("  ") + QString::number(count); }

}  // namespace

NotificationPanel::NotificationPanel(NotificationsCubit& cubit, Clock& clock,
                                     std::function<void(const AppNotification&)> onAction, QWidget* parent)
    : QFrame(parent), cubit_(cubit), clock_(clock), onAction_(std::move(onAction)) {
  setObjectName(QStringLiteral("NotificationPanel"));
  setProperty("hvRole", QStringLiteral("card"));
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 8);
  column->setSpacing(6);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(14, 0, 8, 0);
  auto* title = new QLabel(tr("Notifications"), this);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  header->addWidget(title, 1);
  clear_ = new QPushButton(tr("Clear"), this);
  clear_->setProperty("hvRole", QStringLiteral("text"));
  connect(clear_, &QPushButton::clicked, this, [this] { cubit_.clearEvents(); });
  header->addWidget(clear_);
  checkNow_ = new QToolButton(this);
  checkNow_->setToolTip(tr("Check now"));
  checkNow_->setAccessibleName(tr("Check now"));
  checkNow_->setIconSize(QSize(18, 18));
  connect(checkNow_, &QToolButton::clicked, this, [this] { cubit_.refresh(); });
  header->addWidget(checkNow_);
  column->addLayout(header);

  chipBox_ = new QWidget(this);
  chipFlow_ = new FlowLayout(chipBox_, 6);
  chipFlow_->setContentsMargins(14, 2, 14, 4);
  column->addWidget(chipBox_);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::NoFrame);
  divider->setFixedHeight(1);
  divider->setObjectName(QStringLiteral("NotificationDivider"));
  column->addWidget(divider);

  notice_ = new NoticeBox(this);
  auto* noticeRow = new QHBoxLayout(notice_);
  noticeRow->setContentsMargins(10, 8, 10, 8);
  noticeRow->setSpacing(8);
  noticeIcon_ = new QLabel(notice_);
  noticeRow->addWidget(noticeIcon_, 0, Qt::AlignTop);
  auto* noticeText = new QLabel(
      QStringLiteral("Couldn't check autopilot runs — showing the last known state. Retrying automatically."), notice_);
  noticeText->setWordWrap(true);
  noticeText->setProperty("hvText", QStringLiteral("bodySmall"));
  noticeRow->addWidget(noticeText, 1);
  auto* noticeHolder = new QHBoxLayout;
  noticeHolder->setContentsMargins(12, 2, 12, 2);
  noticeHolder->addWidget(notice_);
  column->addLayout(noticeHolder);

  model_ = new NotificationListModel(this);
  auto* delegate = new NotificationRowDelegate({.onTap =
                                                    [this](const AppNotification& n) {
                                                      if (onAction_) onAction_(n);
                                                    },
                                                .onDismiss = [this](const QString& id) { cubit_.dismiss(id); }},
                                               this);
  list_ = new NotificationListView(delegate, this);
  list_->setModel(model_);
  column->addWidget(list_);

  empty_ = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setContentsMargins(24, 20, 24, 20);
  emptyColumn->setSpacing(6);
  emptyIcon_ = new QLabel(empty_);
  emptyIcon_->setAlignment(Qt::AlignCenter);
  emptyColumn->addWidget(emptyIcon_);
  emptyTitle_ = new QLabel(empty_);
  emptyTitle_->setAlignment(Qt::AlignCenter);
  emptyTitle_->setProperty("hvText", QStringLiteral("titleSmall"));
  emptyColumn->addWidget(emptyTitle_);
  auto* emptyText = new QLabel(QStringLiteral("Autopilot runs, group discussions and updates show up here."), empty_);
  emptyText->setAlignment(Qt::AlignCenter);
  emptyText->setWordWrap(true);
  emptyText->setProperty("hvText", QStringLiteral("bodySmall"));
  emptyText->setProperty("hvTone", QStringLiteral("muted"));
  emptyColumn->addWidget(emptyText);
  column->addWidget(empty_);

  connect(&cubit_, &CubitBase::changed, this, &NotificationPanel::rebuild);
  refreshIcons();
  rebuild();
}

std::optional<NotificationType> NotificationPanel::effectiveFilter() const {
  if (!filter_) return std::nullopt;
  const QList<AppNotification> visible = cubit_.state().visible();
  const bool present =
      std::any_of(visible.begin(), visible.end(), [this](const AppNotification& n) { return n.type == *filter_; });
  return present ? filter_ : std::nullopt;
}

void NotificationPanel::setFilter(std::optional<NotificationType> filter) {
  filter_ = filter;
  rebuild();
}

QString NotificationPanel::emptyTitle() const { return emptyTitle_->text(); }

void NotificationPanel::rebuild() {
  const NotificationsState& state = cubit_.state();
  const QList<AppNotification> visible = state.visible();
  clear_->setVisible(std::any_of(visible.begin(), visible.end(), [](const AppNotification& n) { return !n.isLive; }));
  rebuildChips(visible);
  notice_->setVisible(state.checkFailed);

  const std::optional<NotificationType> filter = effectiveFilter();
  QList<AppNotification> rows;
  for (const AppNotification& n : visible) {
    if (!filter || n.type == *filter) rows.push_back(n);
  }
  model_->setItems(rows, state.muted, clock_.now());
  list_->setVisible(!rows.isEmpty());
  list_->setFixedHeight(std::min(list_->contentHeight(), kMaxListHeight));
  empty_->setVisible(rows.isEmpty());
  emptyTitle_->setText(state.checkFailed ? QStringLiteral("Nothing to show yet")
                                         : QStringLiteral("You're all caught up"));
  fitHeight();
}

void NotificationPanel::showEvent(QShowEvent* event) {
  QFrame::showEvent(event);
  fitHeight();
}

void NotificationPanel::fitHeight() {
  // The chips and the notice wrap, so the height follows the fixed width (adjustSize()
  // alone would size for one line and cut the last row). Measured with the look applied.
  ensurePolished();
  layout()->invalidate();
  // Without a wrapping child (no chips, no notice, rows but no empty text) the layout has
  // no height for a width and answers -1: its size hint then holds.
  QLayout* column = layout();
  setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth) : column->totalSizeHint().height());
  if (QWidget* holder = parentWidget(); holder && holder->isWindow()) holder->adjustSize();
}

void NotificationPanel::rebuildChips(const QList<AppNotification>& visible) {
  std::vector<std::optional<NotificationType>> kinds;
  for (NotificationType type : kNotificationTypes) {
    if (std::any_of(visible.begin(), visible.end(), [type](const AppNotification& n) { return n.type == type; })) {
      kinds.emplace_back(type);
    }
  }
  const bool show = kinds.size() >= 2;
  if (show)
    kinds.insert(kinds.begin(), std::nullopt);
  else
    kinds.clear();

  const std::optional<NotificationType> filter = effectiveFilter();
  while (chips_.size() > kinds.size()) {
    delete chips_.back();
    chips_.pop_back();
  }
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::optional<NotificationType> kind = kinds[i];
    const int count = kind ? static_cast<int>(std::count_if(visible.begin(), visible.end(),
                                                            [&](const AppNotification& n) { return n.type == *kind; }))
                           : static_cast<int>(visible.size());
    WsFilterChipConfig config{.label = chipText(kind ? notificationLabel(*kind) : QStringLiteral("All"), count),
                              .selected = filter == kind,
                              .onTap = [this, kind] { setFilter(kind); }};
    if (i < chips_.size()) {
      chips_[i]->setLook(statusChipLook(kind));
      chips_[i]->setConfig(std::move(config));
    } else {
      auto* chip = new WsFilterChipWidget(std::move(config), chipBox_);
      chip->setLook(statusChipLook(kind));
      chipFlow_->addWidget(chip);
      chips_.push_back(chip);
    }
  }
  chipBox_->setVisible(show);
}

void NotificationPanel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) refreshIcons();
  QFrame::changeEvent(event);
}

void NotificationPanel::refreshIcons() {
  const ThemeData& theme = AppTheme::themeFor(this);
  const qreal dpr = devicePixelRatioF();
  checkNow_->setIcon(glyphIcon(GlyphIcon::Restart, 18, theme.palette.muted));
  noticeIcon_->setPixmap(
      glyphPixmap(GlyphIcon::CloudOff, 16, notificationColor(NotificationType::needsYou, theme.isDark), dpr));
  emptyIcon_->setPixmap(glyphPixmap(GlyphIcon::Bell, 32, theme.palette.faint, dpr));
  if (auto* divider = findChild<QFrame*>(QStringLiteral("NotificationDivider"))) {
    divider->setStyleSheet(QStringLiteral("QFrame#NotificationDivider { background-color: %1; border: none; }")
                               .arg(theme.palette.border.name(QColor::HexArgb)));
  }
}

}  // namespace hv
