#include "window/ui/title_bar.h"

// Before the button: its QPointer member needs the complete type.
#include "onboarding/ui/setup_sheet.h"

#include "core/error_text.h"
#include "core/log.h"
#include "notifications/ui/notification_bell.h"
#include "onboarding/ui/setup_button.h"
#include "projects/project_cubit.h"
#include "services/app_lifecycle_service.h"
#include "shared/ui/glyph_icons.h"
#include "shared/ui/line_icon.h"
#include "shared/ui/window_frame.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "theme/theme_cubit.h"
#include "window/ui/lan_file_share_dialog.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWindow>

#include <utility>

namespace hv {

namespace {

const QString kMenuIcon = QStringLiteral(R"(<path class="s" d="M4 7h16M4 12h16M4 17h16"/>)");
const QString kPhoneIcon =
    QStringLiteral(R"(<rect class="s" x="7" y="3" width="10" height="18" rx="2"/><path class="s" d="M11 18h2"/>)");
const QString kTitleBarSettingsIcon = QStringLiteral(
    R"(<circle class="s" cx="12" cy="12" r="3"/>)"
    R"(<path class="s" d="M12 3l1.6 2.3 2.7-.6.6 2.7L19.2 9 18 11.5l1.2 2.5-2.3 1.6-.6 2.7-2.7-.6L12 20l-1.6-2.3-2.7.6-.6-2.7L4.8 14 6 11.5 4.8 9l2.3-1.6.6-2.7 2.7.6z"/>)");
const QString kMinimizeIcon = QStringLiteral(R"(<path class="s" d="M5 12h14"/>)");
const QString kMaximizeIcon = QStringLiteral(R"(<rect class="s" x="5" y="5" width="14" height="14" rx="1"/>)");
const QString kRestoreIcon = QStringLiteral(
    R"(<rect class="s" x="4" y="8" width="12" height="12" rx="1"/><path class="s" d="M8 8V5a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1h-3"/>)");
const QString kCloseIcon = QStringLiteral(R"(<path class="s" d="M6 6l12 12M18 6L6 18"/>)");
const QString kBackIcon = QStringLiteral(R"(<path class="s" d="M20 12H4M10 6l-6 6 6 6"/>)");

bool isDarkFor(const QWidget* w) { return AppTheme::themeFor(w).isDark; }

/// A drag moves the window through the window manager; a double click maximises or
/// restores it.
class DragArea : public QWidget {
 public:
  DragArea(TitleBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
    setObjectName(QStringLiteral("TitleBarDragArea"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(TitleBar::kHeight);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) drag_.press(window(), event->globalPosition());
    QWidget::mousePressEvent(event);
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (event->buttons() & Qt::LeftButton) drag_.move(event->globalPosition());
    QWidget::mouseMoveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    drag_.release();
    QWidget::mouseReleaseEvent(event);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton) {
      drag_.release();
      bar_->toggleMaximized();
    }
  }

 private:
  TitleBar* bar_;
  WindowDragGesture drag_;
};

}  // namespace

// --- Buttons ------------------------------------------------------------------------------

AppBarAction::AppBarAction(QString svgBody, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), svg_(std::move(svgBody)) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setFixedSize(sizeHint());
}

void AppBarAction::paintEvent(QPaintEvent*) {
  const bool dark = isDarkFor(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A 32 px box inside margins of 2 px left and right and 4 px above and below.
  const QRectF box(2.5, 4.5, 31, 31);
  if (underMouse() || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(box, 8, 8);
  }
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(dark), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box, 8, 8);
  }
  const QRect icon(2 + (32 - 19) / 2, 4 + (32 - 19) / 2, 19, 19);
  p.drawPixmap(icon, lineIconPixmap(svg_, 19, AppTheme::muted(dark), devicePixelRatioF()));
}

WindowButton::WindowButton(QString svgBody, const QString& tooltip, bool closeStyle, QWidget* parent)
    : QAbstractButton(parent), svg_(std::move(svgBody)), closeStyle_(closeStyle), fade_(new QVariantAnimation(this)) {
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  setFocusPolicy(Qt::StrongFocus);
  setFixedSize(sizeHint());
  fade_->setDuration(kHoverMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    hover_ = v.toDouble();
    update();
  });
}

void WindowButton::setIcon(QString svgBody, const QString& tooltip) {
  svg_ = std::move(svgBody);
  setToolTip(tooltip);
  setAccessibleName(tooltip);
  update();
}

void WindowButton::fadeTo(double target) {
  fade_->stop();
  fade_->setStartValue(hover_);
  fade_->setEndValue(target);
  fade_->start();
}

void WindowButton::enterEvent(QEnterEvent* event) {
  fadeTo(1.0);
  QAbstractButton::enterEvent(event);
}

void WindowButton::leaveEvent(QEvent* event) {
  fadeTo(0.0);
  QAbstractButton::leaveEvent(event);
}

void WindowButton::paintEvent(QPaintEvent*) {
  const bool dark = isDarkFor(this);
  QPainter p(this);
  // The window manager's close red, the same in both brightnesses.
  const QColor hoverColor = closeStyle_ ? QColor::fromRgba(0xFFC42B1C) : AppTheme::cardHover(dark);
  if (hover_ > 0) p.fillRect(rect(), withOpacity(hoverColor, hoverColor.alphaF() * hover_));
  if (showsFocusIndicator(this)) {
    p.setPen(QPen(AppTheme::primary(dark), 1.2));
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  const QColor iconColor = closeStyle_ && underMouse() ? QColor(Qt::white) : AppTheme::muted(dark);
  const QRect icon((width() - 16) / 2, (height() - 16) / 2, 16, 16);
  p.drawPixmap(icon, lineIconPixmap(svg_, 16, iconColor, devicePixelRatioF()));
}

// --- Bar ----------------------------------------------------------------------------------

TitleBar::TitleBar(TitleBarContainers containers, QWidget* parent) : QWidget(parent), c_(std::move(containers)) {
  setObjectName(QStringLiteral("TitleBar"));
  setFixedHeight(kHeight);
  setAttribute(Qt::WA_StyledBackground, false);
  const bool dark = isDarkFor(this);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 0, 6, 0);  // places 1 and 14
  row->setSpacing(0);

  back_ = new AppBarAction(kBackIcon, QStringLiteral("Back to Home"), this);
  back_->setObjectName(QStringLiteral("TitleBarBackToHome"));
  connect(back_, &QAbstractButton::clicked, this,
          [this] { QCoro::connect(c_.projects.closeProject(), &c_.projects, [] {}); });
  row->addWidget(back_);

  menuButton_ = new QToolButton(this);
  menuButton_->setObjectName(QStringLiteral("TitleBarMenu"));
  menuButton_->setToolTip(QStringLiteral("Menu"));
  menuButton_->setAccessibleName(QStringLiteral("Menu"));
  menuButton_->setAutoRaise(true);
  menuButton_->setPopupMode(QToolButton::InstantPopup);
  menuButton_->setIcon(lineIcon(kMenuIcon, 18, AppTheme::iconMuted(dark)));
  menuButton_->setIconSize({18, 18});
  menuButton_->setFixedSize(32, 32);
  menuButton_->setStyleSheet(
      QStringLiteral("QToolButton { padding: 0; border: none; }"
                     " QToolButton::menu-indicator { image: none; width: 0; }"));
  menu_ = new QMenu(menuButton_);
  menu_->setObjectName(QStringLiteral("TitleBarMenuList"));
  const std::pair<const char*, const char*> items[] = {{"Open File", "open_file"},
                                                       {"Open Folder", "open_folder"},
                                                       {"Clone from Remote URL", "clone_repo"},
                                                       {"Settings", "settings"}};
  for (const auto& [label, value] : items) {
    QAction* action = menu_->addAction(QString::fromUtf8(label));
    action->setData(QString::fromUtf8(value));
  }
  connect(menu_, &QMenu::triggered, this, [this](QAction* action) { _onMenuSelected(action->data().toString()); });
  menuButton_->setMenu(menu_);
  row->addWidget(menuButton_);
  row->addSpacing(2);

  switcher_ = new ProjectSwitcher(c_.projects, c_.switcher, this);
  row->addWidget(switcher_);

  drag_ = new DragArea(this, this);
  row->addWidget(drag_, 1);

  if (c_.notifications) {
    bell_ =
        new NotificationBell(*c_.notifications,
                             {.onOpenCanvas = [this](const QString& projectId) { emit openCanvasRequested(projectId); },
                              .onOpenUpdates = [this] { emit openUpdatesRequested(); }},
                             nullptr, this);
    row->addWidget(bell_);
  }

  share_ = new AppBarAction(kPhoneIcon, QStringLiteral("Share files with phone"), this);
  share_->setObjectName(QStringLiteral("TitleBarShare"));
  connect(share_, &QAbstractButton::clicked, this, &TitleBar::openShareDialog);
  row->addWidget(share_);

  settings_ = new AppBarAction(kTitleBarSettingsIcon, QStringLiteral("Settings"), this);
  settings_->setObjectName(QStringLiteral("TitleBarSettings"));
  connect(settings_, &QAbstractButton::clicked, this, &TitleBar::settingsRequested);
  row->addWidget(settings_);

  QWidget* setup = c_.setupButton ? c_.setupButton(AppTheme::muted(dark), this)
                                  : new SetupButton({.color = AppTheme::muted(dark)}, this);
  if (setup) row->addWidget(setup);

  minimize_ = new WindowButton(kMinimizeIcon, QStringLiteral("Minimize"), false, this);
  connect(minimize_, &QAbstractButton::clicked, this, [this] { window()->showMinimized(); });
  row->addWidget(minimize_);
  maximize_ = new WindowButton(kMaximizeIcon, QStringLiteral("Maximize"), false, this);
  connect(maximize_, &QAbstractButton::clicked, this, &TitleBar::toggleMaximized);
  row->addWidget(maximize_);
  close_ = new WindowButton(kCloseIcon, QStringLiteral("Close"), true, this);
  connect(close_, &QAbstractButton::clicked, this, [this] { QCoro::connect(_close(), this, [] {}); });
  row->addWidget(close_);

  connect(&c_.projects, &CubitBase::changed, this, &TitleBar::followProjects);
  if (c_.theme) connect(c_.theme, &CubitBase::changed, this, &TitleBar::followProjects);
  followProjects();
}

bool TitleBar::showsBackToHome() const { return back_->isVisibleTo(const_cast<TitleBar*>(this)); }

void TitleBar::followProjects() {
  const bool real = ProjectSwitcher::_activeRealProject(c_.projects.state()).has_value();
  // The slot changes only when the answer changes, not on every project state.
  if (real != realProject_ || back_->isHidden() == real) {
    realProject_ = real;
    back_->setVisible(real);
  }
  const bool mode = c_.theme ? c_.theme->state().isProjectMode : real;
  if (mode != projectMode_) {
    projectMode_ = mode;
    update();
  }
}

void TitleBar::_onMenuSelected(const QString& value) {
  if (value == QLatin1String("open_file"))
    emit openFileRequested();
  else if (value == QLatin1String("open_folder"))
    emit openFolderRequested();
  else if (value == QLatin1String("clone_repo"))
    emit cloneRequested();
  else if (value == QLatin1String("settings"))
    emit settingsRequested();
}

QCoro::Task<void> TitleBar::_close() {
  AppLifecycleService& lifecycle = c_.lifecycle ? *c_.lifecycle : AppLifecycleService::instance();
  // The service outlives the bar; the bar may be gone once the window hides or quits.
  if (co_await lifecycle.hideInsteadOfClose()) co_return;
  co_await lifecycle.quit();
}

void TitleBar::toggleMaximized() {
  QWidget* w = window();
  if (w->isMaximized())
    w->showNormal();
  else
    w->showMaximized();
}

void TitleBar::setMaximized(bool maximized) {
  if (maximized == maximized_) return;
  maximized_ = maximized;
  if (maximized)
    maximize_->setIcon(kRestoreIcon, QStringLiteral("Restore"));
  else
    maximize_->setIcon(kMaximizeIcon, QStringLiteral("Maximize"));
}

void TitleBar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  QWidget* w = window();
  if (w != watchedWindow_) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = w;
    w->installEventFilter(this);
  }
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool now = watchedWindow_->windowState() & Qt::WindowMaximized;
    const bool before = change->oldState() & Qt::WindowMaximized;
    // Only a maximise or a restore from maximised changes the label; minimising does not.
    if (now != before) setMaximized(now);
  }
  return QWidget::eventFilter(watched, event);
}

void TitleBar::openShareDialog() {
  auto* dialog = new LanFileShareDialog({}, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);  // sharing stops with the dialog
  dialog->open();
}

void TitleBar::paintEvent(QPaintEvent*) {
  const ThemeData& theme = AppTheme::themeFor(this);
  const bool dark = theme.isDark;
  QPainter p(this);
  if (projectMode_) {
    // An orange wash from the left edge that fades into the surface by 70 % of the width.
    const QColor orange = dark ? QColor::fromRgba(0xFFD14500) : QColor::fromRgba(0xFFC73A00);
    const QColor surface = AppTheme::surface(dark);
    QLinearGradient wash(0, 0, width(), 0);
    wash.setColorAt(0.0, lerpColor(surface, orange, dark ? 0.28 : 0.16));
    wash.setColorAt(0.35, lerpColor(surface, orange, dark ? 0.10 : 0.06));
    wash.setColorAt(0.7, surface);
    wash.setColorAt(1.0, surface);
    p.fillRect(rect(), wash);
  } else {
    p.fillRect(rect(), theme.colorScheme.surface);
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.colorScheme.outline, 0.5));
  p.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
}

}  // namespace hv
