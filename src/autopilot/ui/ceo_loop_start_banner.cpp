#include "autopilot/ui/ceo_loop_start_banner.h"

#include "api/api_exception.h"
#include "core/error_text.h"
#include "core/json.h"
#include "core/log.h"
#include "projects/project_cubit.h"
#include "projects/ui/workspace_view_icons.h"
#include "projects/workspace_tab_numbers.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kCeoLoopStartBannerTag = "CeoLoopStartBanner";
/// The warning amber of the not-ready dialog's icon.
constexpr QRgb kAmber = 0xFFFFC107;

QColor ceoLoopStartBannerWithAlpha(QColor c, double alpha) {
  c.setAlphaF(alpha);
  return c;
}

}  // namespace

std::optional<QStringList> notReadyIssues(const QString& body) {
  const std::optional<Json> parsed = json::tryParse(body.toUtf8());
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const auto it = parsed->find("issues");
  if (it == parsed->end() || !it->is_array()) return std::nullopt;
  QStringList issues;
  for (const Json& issue : *it) {
    issues << (issue.is_string() ? json::toQ(issue.get<std::string>()) : QString::fromUtf8(json::dump(issue)));
  }
  return issues;
}

bool isNotReadyRefusal(const ApiException& error) {
  const int status = error.status();
  if (status < 400 || status >= 500) return false;
  if (status == 401 || status == 403 || status == 404) return false;
  return notReadyIssues(error.body()).has_value();
}

_CeoLoopStartBanner::_CeoLoopStartBanner(QString projectId, bool isDark, ProjectCubit* projects, QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), isDark_(isDark), projects_(projects) {
  setObjectName(QStringLiteral("CeoLoopStartBanner"));
  setAccessibleName(tr("Start Autopilot"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 12, 9);
  row->setSpacing(10);
  icon_ = new QLabel(this);
  icon_->setFixedSize(18, 18);
  text_ = new QLabel(tr("Ready to plan autonomously? The Autopilot researches and proposes plans for your approval."),
                     this);
  text_->setWordWrap(true);
  text_->setProperty("hvText", QStringLiteral("bodySmall"));
  start_ = new QPushButton(tr("Start Autopilot"), this);
  start_->setProperty("hvRole", QStringLiteral("filled"));
  start_->setProperty("hvSize", QStringLiteral("small"));
  start_->setIconSize(QSize(14, 14));
  start_->setCursor(Qt::PointingHandCursor);
  spinner_ = new ProgressRing(start_, 12);
  spinner_->setColor(QColor(Qt::white));
  spinner_->hide();
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 1);
  row->addWidget(start_, 0, Qt::AlignVCenter);
  connect(start_, &QPushButton::clicked, this, [this] { (void)startAutopilot(); });
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, [this] { setDark(AppTheme::current().isDark); });
  render();
}

bool _CeoLoopStartBanner::shownFor(const ProjectDetailLoaded& loaded) {
  if (workspace_tabs::isHomeId(loaded.project.projectId)) return false;
  return !loaded.autopilotStatus || loaded.autopilotStatus->statusEnum() == AutopilotStatus::idle;
}

void _CeoLoopStartBanner::setDark(bool isDark) {
  if (isDark_ == isDark) return;
  isDark_ = isDark;
  render();
}

QCoro::Task<void> _CeoLoopStartBanner::startAutopilot() {
  // The flag, not the disabled button, guards: a second press queued before the first
  // repaint must not post a second start.
  if (starting_) co_return;
  QPointer<_CeoLoopStartBanner> self(this);
  QPointer<ProjectCubit> projects = projects_;
  const QString projectId = projectId_;
  starting_ = true;
  render();
  std::optional<QStringList> notReady;
  std::optional<QString> failure;
  try {
    if (!projects) throw std::runtime_error("no project container");
    co_await projects->startAutopilot(projectId);
  } catch (const ApiException& e) {
    hvLog(kCeoLoopStartBannerTag) << "start failed: " << e.toString();
    if (isNotReadyRefusal(e)) {
      notReady = notReadyIssues(e.body());
    } else {
      failure = e.message();
    }
  } catch (...) {
    failure = errorText(std::current_exception());
    hvLog(kCeoLoopStartBannerTag) << "start failed: " << *failure;
  }
  if (!self) co_return;  // the banner went away while the start ran
  starting_ = false;
  render();
  if (notReady) {
    showNotReadyDialog(*notReady);
  } else if (failure) {
    showMessage(tr("Failed to start Autopilot: %1").arg(*failure));
  }
}

void _CeoLoopStartBanner::showNotReadyDialog(const QStringList& issues) {
  auto* dialog = new CardDialog(this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("ProjectNotReadyDialog"));
  dialog->setIcon(viewIconPixmap(ViewIcon::Warning, 28, QColor::fromRgba(kAmber), devicePixelRatioF()));
  dialog->setTitle(tr("Project Not Ready"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* lead = new QLabel(tr("Before starting the Autopilot, the following must be completed:"), content);
  lead->setWordWrap(true);
  lead->setProperty("hvRole", QStringLiteral("dialogContent"));
  column->addWidget(lead);
  for (const QString& issue : issues) {
    auto* line = new QLabel(QStringLiteral("• ") + issue, content);
    line->setTextFormat(Qt::PlainText);  // the service's text, never markup
    line->setWordWrap(true);
    line->setProperty("hvRole", QStringLiteral("dialogContent"));
    column->addWidget(line);
  }
  content->setFixedWidth(420);
  dialog->setContent(content);
  QPushButton* ok = dialog->addAction(tr("OK"), CardDialog::ActionKind::Primary);
  connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  ok->setDefault(true);
  dialog->open();
  ok->setFocus();
  emit notReadyShown(issues);
}

void _CeoLoopStartBanner::showMessage(const QString& text) {
  SnackBarHost* host = SnackBarHost::of(this);
  if (!host && window()) host = new SnackBarHost(window());
  host->showMessage(text);
  emit messageShown(text);
}

void _CeoLoopStartBanner::render() {
  icon_->setPixmap(viewIconPixmap(ViewIcon::Sparkle, 18, AppTheme::primary(isDark_), devicePixelRatioF()));
  QPalette pal = text_->palette();
  pal.setColor(QPalette::WindowText, AppTheme::muted(isDark_));
  text_->setPalette(pal);
  start_->setEnabled(!starting_);
  start_->setIcon(starting_ ? QIcon() : viewIcon(ViewIcon::Play, 14, QColor(Qt::white)));
  start_->setAccessibleDescription(starting_ ? tr("Starting…") : QString());
  spinner_->setVisible(starting_);
  spinner_->move(14, (start_->height() - spinner_->height()) / 2);
  update();
}

void _CeoLoopStartBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  spinner_->move(14, (start_->height() - spinner_->height()) / 2);
}

void _CeoLoopStartBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor primary = AppTheme::primary(isDark_);
  p.fillRect(rect(), ceoLoopStartBannerWithAlpha(primary, 0.07));
  p.fillRect(QRect(0, height() - 1, width(), 1), ceoLoopStartBannerWithAlpha(primary, 0.15));
}

}  // namespace hv
