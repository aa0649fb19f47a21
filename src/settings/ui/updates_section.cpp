#include "settings/ui/updates_section.h"

#include "config/env.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "services/app_lifecycle_service.h"
#include "settings/ui/section_parts.h"
#include "settings/ui/settings_views.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace hv::settings_views {

_UpdatesSection::_UpdatesSection(UpdatesSectionDeps deps, QWidget* parent)
    : QWidget(parent),
      updates_(deps.updates ? deps.updates : &UpdateService::instance()),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      relaunch_(std::move(deps.relaunch)),
      lifecycle_(deps.lifecycle ? deps.lifecycle : &AppLifecycleService::instance()),
      preferences_(deps.preferences ? deps.preferences : &PreferencesStore::instance()),
      exit_(std::move(deps.exit)) {
  if (!relaunch_)
    relaunch_ = [u = updates_](const QString& root) {
      if (u) u->relaunch(root);
    };
  if (!exit_) exit_ = [](int code) { QCoreApplication::exit(code); };

  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(GlyphIcon::SystemUpdate, QStringLiteral("Updates"),
                                      QStringLiteral("Check for a newer Halvenor and download it.")));

  auto* version = new QWidget;
  auto* versionRow = new QHBoxLayout(version);
  versionRow->setContentsMargins(0, 0, 0, 0);
  auto* versionText = new QVBoxLayout;
  versionText->setSpacing(2);
  versionText->addWidget(_textLine(QStringLiteral("Installed version"), AppTheme::muted(dark), 12.5, 500, version));
  auto* number = _textLine(AppConfig::displayVersion(), AppTheme::onBg(dark), 22, 700, version);
  number->setTextInteractionFlags(Qt::TextSelectableByMouse);
  number->setAccessibleName(QStringLiteral("Installed version"));
  versionText->addWidget(number);
  versionRow->addLayout(versionText, 1);
  auto* spinner = new ProgressRing(version, 14);
  spinner_ = spinner;
  versionRow->addWidget(spinner, 0, Qt::AlignVCenter);
  check_ = _roleButton(QStringLiteral("Check now"), "outlined", GlyphIcon::Refresh, version);
  check_->setAccessibleName(QStringLiteral("Check now"));
  versionRow->addWidget(check_, 0, Qt::AlignVCenter);
  connect(check_, &QPushButton::clicked, this, [this] {
    if (updates_) _detach(updates_->check(), QStringLiteral("check"));
  });
  scroll->addChild(new _SettingsCard(version));
  scroll->addSpacing(12);

  status_ = new QWidget;
  new QVBoxLayout(status_);
  status_->layout()->setContentsMargins(0, 0, 0, 0);
  scroll->addChild(new _SettingsCard(status_));
  scroll->finish();
  column->addWidget(scroll);

  render();
  if (updates_) {
    connect(updates_, &CubitBase::changed, this, &_UpdatesSection::render);
    // A fresh start: one check, once the section has been drawn.
    if (updates_->status() == UpdateStatus::idle)
      QTimer::singleShot(0, this, [this] {
        if (updates_ && updates_->status() == UpdateStatus::idle) _detach(updates_->check(), QStringLiteral("check"));
      });
  }
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_UpdatesSection::render);
}

QString _UpdatesSection::sizeDetail(qint64 bytes) {
  if (bytes < 1) return {};
  return QStringLiteral("Download size: ") + QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) +
         QStringLiteral(" MB");
}

QString _UpdatesSection::percentText(std::optional<double> progress) {
  return QString::number(std::lround(progress.value_or(0) * 100)) + QLatin1Char('%');
}

QString _UpdatesSection::failureTitle(std::optional<UpdateStep> step) {
  switch (step.value_or(UpdateStep::check)) {
    case UpdateStep::download:
      return QStringLiteral("Couldn't download the update");
    case UpdateStep::install:
      return QStringLiteral("Couldn't install the update");
    case UpdateStep::check:
      break;
  }
  return QStringLiteral("Couldn't check for updates");
}

QString _UpdatesSection::statusTitle() const { return title_ ? title_->text() : QString(); }
QString _UpdatesSection::statusDetail() const { return detail_ ? detail_->text() : QString(); }
QString _UpdatesSection::progressText() const { return percent_ ? percent_->text() : QString(); }

QPushButton* _UpdatesSection::actionButton(const QString& text) const {
  for (QPushButton* b : status_->findChildren<QPushButton*>())
    if (b->text() == text) return b;
  return nullptr;
}

QLabel* _UpdatesSection::line(QVBoxLayout* into, int icon, const QString& title, const QString& detail,
                              const QColor& color) {
  const bool dark = AppTheme::isDark(this);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  auto* glyph = new QLabel(status_);
  glyph->setPixmap(glyphPixmap(GlyphIcon(icon), 22, color, devicePixelRatioF()));
  glyph->setFixedSize(22, 22);
  row->addWidget(glyph, 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  title_ = _textLine(title, color, 15, 600, status_);
  text->addWidget(title_);
  if (!detail.isEmpty()) {
    detail_ = _textLine(detail, AppTheme::muted(dark), 12.5, 400, status_);
    text->addWidget(detail_);
  }
  row->addLayout(text, 1);
  into->addLayout(row);
  return title_;
}

QPushButton* _UpdatesSection::button(QVBoxLayout* into, const QString& text, int icon, bool filled) {
  auto* b = _roleButton(text, filled ? "filled" : "outlined", GlyphIcon(icon), status_);
  b->setAccessibleName(text);
  into->addWidget(b, 0, Qt::AlignLeft);
  return b;
}

void _UpdatesSection::render() {
  const bool dark = AppTheme::isDark(this);
  const UpdateState s = updates_ ? updates_->state() : UpdateState{};
  const QString v = s.info ? s.info->version : QString();
  const bool checking = s.status == UpdateStatus::checking;

  check_->setText(checking ? QStringLiteral("Checking") : QStringLiteral("Check now"));
  check_->setIcon(checking ? QIcon() : glyphIcon(GlyphIcon::Refresh, 16, AppTheme::onBg(dark)));
  spinner_->setVisible(checking);
  // An install that is running is not interrupted by a check either.
  check_->setEnabled(!restarting_ && s.status != UpdateStatus::checking && s.status != UpdateStatus::downloading &&
                     s.status != UpdateStatus::installing);

  // The focus stays on the card's button of the same text when the card is rebuilt.
  QString focusedText;
  if (auto* focused = qobject_cast<QPushButton*>(focusWidget()); focused && status_->isAncestorOf(focused))
    focusedText = focused->text();
  auto* column = static_cast<QVBoxLayout*>(status_->layout());
  while (QLayoutItem* item = column->takeAt(0)) delete item;
  // Taken out at once (so no lookup finds them) and deleted later: a button may be the
  // one whose press led here.
  for (QWidget* child : status_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
  }
  title_ = detail_ = percent_ = nullptr;
  column->setSpacing(10);

  const QColor success = AppTheme::success(dark);
  const QColor primary = AppTheme::primary(dark);
  const QColor danger = AppTheme::danger(dark);
  const QColor muted = AppTheme::muted(dark);
  switch (s.status) {
    case UpdateStatus::idle:
    case UpdateStatus::checking:
      title_ = _textLine(QStringLiteral("Checking for updates..."), AppTheme::onBg(dark), 14, 400, status_);
      column->addWidget(title_);
      break;
    case UpdateStatus::development:
      line(column, int(GlyphIcon::Info), QStringLiteral("Development build"),
           QStringLiteral("This copy was built from source and does not update itself."), muted);
      break;
    case UpdateStatus::upToDate:
      line(column, int(GlyphIcon::CheckCircle), QStringLiteral("You are up to date"),
           QStringLiteral("Version ") + AppConfig::displayVersion() + QStringLiteral(" is the newest published build."),
           success);
      break;
    case UpdateStatus::available: {
      line(column, int(GlyphIcon::SystemUpdate), QStringLiteral("Version ") + v + QStringLiteral(" is available"),
           sizeDetail(s.info ? s.info->sizeBytes : 0), primary);
      auto* download = button(column, QStringLiteral("Download"), int(GlyphIcon::Download), true);
      connect(download, &QPushButton::clicked, this, [this] {
        if (updates_)
          _detach(
              [](QPointer<UpdateService> u) -> QCoro::Task<void> {
                if (u) co_await u->download();
              }(updates_),
              QStringLiteral("download"));
      });
      break;
    }
    case UpdateStatus::downloading: {
      title_ = _textLine(QStringLiteral("Downloading version ") + v + QStringLiteral("..."), AppTheme::onBg(dark), 14,
                         600, status_);
      column->addWidget(title_);
      auto* bar = new QProgressBar(status_);
      bar->setTextVisible(false);
      bar->setFixedHeight(6);
      bar->setAccessibleName(QStringLiteral("Download progress"));
      if (s.progress) {
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(*s.progress * 1000)));
      } else {
        bar->setRange(0, 0);
      }
      column->addWidget(bar);
      percent_ = _textLine(percentText(s.progress), muted, 12.5, 400, status_);
      column->addWidget(percent_);
      break;
    }
    case UpdateStatus::downloaded: {
      line(column, int(GlyphIcon::CheckCircle),
           QStringLiteral("Version ") + v + QStringLiteral(" downloaded and verified"),
           QStringLiteral("The file matches its published checksum."), success);
      column->addWidget(
          _textLine(QStringLiteral("Installing puts version ") + v +
                        QStringLiteral(
                            " beside the current one and switches to it. The version you are running now is left "
                            "untouched, so if anything goes wrong nothing is lost. Your settings, projects and sign-in "
                            "are kept either way - they do not live in the app folder."),
                    AppTheme::onBg(dark), 13, 400, status_));
      auto* buttons = new QHBoxLayout;
      buttons->setSpacing(8);
      auto* install = _roleButton(QStringLiteral("Install ") + v, "filled", GlyphIcon::Download, status_);
      install->setAccessibleName(install->text());
      auto* reveal = _roleButton(QStringLiteral("Show the file"), "outlined", GlyphIcon::FolderOpen, status_);
      reveal->setAccessibleName(reveal->text());
      buttons->addWidget(install);
      buttons->addWidget(reveal);
      buttons->addStretch(1);
      column->addLayout(buttons);
      connect(install, &QPushButton::clicked, this, [this] {
        if (updates_)
          _detach(
              [](QPointer<UpdateService> u) -> QCoro::Task<void> {
                if (u) co_await u->install();
              }(updates_),
              QStringLiteral("install"));
      });
      connect(reveal, &QPushButton::clicked, this, [this] {
        if (updates_) updates_->revealDownload();
      });
      if (s.downloadedPath) column->addWidget(_monoLine(*s.downloadedPath, muted, status_));
      break;
    }
    case UpdateStatus::installing: {
      line(column, int(GlyphIcon::Tune), QStringLiteral("Installing version ") + v,
           QStringLiteral("Unpacking and checking it before switching over."), primary);
      auto* bar = new QProgressBar(status_);
      bar->setTextVisible(false);
      bar->setFixedHeight(6);
      bar->setRange(0, 0);
      bar->setAccessibleName(QStringLiteral("Install progress"));
      column->addWidget(bar);
      break;
    }
    case UpdateStatus::installed: {
      line(column, int(GlyphIcon::CheckCircle), QStringLiteral("Version ") + v + QStringLiteral(" is installed"),
           QStringLiteral("Restart Halvenor to start using it."), success);
      auto* restart = button(column, QStringLiteral("Restart now"), int(GlyphIcon::Restart), true);
      restart->setEnabled(!restarting_);
      connect(restart, &QPushButton::clicked, this, [this] { _detach(_restart(), QStringLiteral("restart")); });
      column->addWidget(_textLine(QStringLiteral("The version you were running is still on disk and is not modified."),
                                  muted, 12.5, 400, status_));
      break;
    }
    case UpdateStatus::failed:
      line(column, int(GlyphIcon::ErrorOutline), failureTitle(s.failedStep), s.message.value_or(QString()), danger);
      break;
  }
  // The keyboard focus stays on the card: on the button of the same text, else on the
  // card's first button, else on "Check now" when it can be pressed. Once the new
  // buttons are shown (they show from the event loop).
  if (!focusedText.isEmpty())
    QTimer::singleShot(0, this, [this, focusedText] {
      const QList<QPushButton*> buttons = status_->findChildren<QPushButton*>();
      if (QPushButton* again = actionButton(focusedText))
        again->setFocus(Qt::OtherFocusReason);
      else if (!buttons.isEmpty())
        buttons.first()->setFocus(Qt::OtherFocusReason);
      else if (check_->isEnabled())
        check_->setFocus(Qt::OtherFocusReason);
    });
}

QCoro::Task<void> _UpdatesSection::_restart() {
  // Once: a second press while leaving starts nothing more.
  if (restarting_ || !updates_) co_return;
  restarting_ = true;
  render();
  const QString root = updates_->installRoot();
  relaunch_(root);
  // The new version starts while this one leaves; the quit sequence then stops the
  // bridge, the diagram browser and the window as Quit does. Nothing of the section is
  // touched after the pause: the window may take it along.
  QPointer<AppLifecycleService> lifecycle = lifecycle_;
  PreferencesStore* preferences = preferences_;
  auto exit = exit_;
  Clock* clock = clock_;
  co_await clock->sleep(kRelaunchGraceMs);
  if (auto* stored = dynamic_cast<QSettingsPreferences*>(preferences)) stored->sync();
  if (lifecycle) co_await lifecycle->quit();
  // Without a window the quit sequence leaves the event loop running.
  exit(0);
}

}  // namespace hv::settings_views
