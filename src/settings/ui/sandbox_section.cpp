#include "settings/ui/sandbox_section.h"

#include "platform/clock.h"
#include "settings/settings_cubit.h"
#include "settings/ui/section_parts.h"
#include "settings/ui/settings_page.h"
#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/switch_button.h"
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv::settings_views {

namespace {

const QString kSandboxSseUrl = QStringLiteral("http://localhost:9090/sse");

QString workingLabel(const std::optional<QString>& label) { return label.value_or(QStringLiteral("Working\u2026")); }

}  // namespace

// --- tables ---------------------------------------------------------------------------

_EngineCardText _engineCardText(std::optional<EngineState> state) {
  if (!state)
    return {QStringLiteral("Checking\u2026"), QStringLiteral("Looking for the container engine on this machine."), {}};
  switch (*state) {
    case EngineState::ready:
      return {QStringLiteral("\U0001F7E2 Ready"),
              QStringLiteral("The engine is installed and the sandbox is answering on port 9090."),
              QStringLiteral("Restart the sandbox")};
    case EngineState::sandboxMissing:
      return {QStringLiteral("\U0001F7E1 Sandbox not running"),
              QStringLiteral("The engine is installed but the sandbox is not up. Starting it downloads the image "
                             "(about 0.8 GB) the first time only."),
              QStringLiteral("Start the sandbox")};
    case EngineState::engineMissing:
      return {QStringLiteral("\U0001F534 Not set up"),
              QStringLiteral("Setting this up installs a container engine (Docker) and the sandbox image on this "
                             "machine. It asks for your password to install system packages, and downloads roughly "
                             "1\u20132 GB."),
              QStringLiteral("Set up")};
    case EngineState::rebootRequired:
      return {QStringLiteral("\U0001F504 Restart required"),
              QStringLiteral("The container engine is installed, but this computer must restart (or you must sign "
                             "in again) before you may use it. Do that when convenient, then reopen Halvenor \u2014 it "
                             "continues from where it stopped."),
              QStringLiteral("Check again")};
    case EngineState::unsupported:
      return {QStringLiteral("Not available on this platform"),
              QStringLiteral("This machine cannot run the container engine the local sandbox needs (a 64-bit Debian "
                             "or Ubuntu system is required). Switch the placement above to Cloud."),
              {}};
    case EngineState::unknown:
      return {QStringLiteral("Setup scripts not found"),
              QStringLiteral("The engine scripts that ship with Halvenor are missing, so setup cannot run. This is "
                             "normal in a development checkout; in an installed copy, reinstalling restores them."),
              QStringLiteral("Check again")};
  }
  return {};
}

bool _placementWarningShown(const QString& mode, std::optional<EngineState> state) {
  return mode == QLatin1String("local") && state && *state != EngineState::ready && *state != EngineState::unsupported;
}

QCoro::Task<bool> _confirmReboot(QWidget* parent) {
  ChoiceDialogSpec spec;
  spec.icon = GlyphIcon::Restart;
  spec.title = QStringLiteral("Restart to finish setup");
  spec.blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("This computer needs to restart before the container engine can finish installing. "
                                 "Until then the sandbox cannot run.\n\nRestart now? Save your work in other apps "
                                 "first \u2014 the restart begins after a short countdown.")}};
  spec.choices = {{QStringLiteral("Not now"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Restart now"), true, CardDialog::ActionKind::Primary}};
  const std::optional<bool> answer = co_await askChoice(parent, std::move(spec));
  co_return answer.value_or(false);
}

// --- _DebugButton ---------------------------------------------------------------------

_DebugButton::_DebugButton(GlyphIcon icon, const QString& label, const QString& subtitle, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), subtitle_(subtitle) {
  setText(label);
  setAccessibleName(label);
  setAccessibleDescription(subtitle);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

QSize _DebugButton::sizeHint() const { return {320, 52}; }

void _DebugButton::paintEvent(QPaintEvent*) {
  const bool dark = AppTheme::isDark(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  if (underMouse() || hasFocus()) {
    p.setPen(hasFocus() ? QPen(AppTheme::primary(dark), 1.5) : Qt::NoPen);
    p.setBrush(AppTheme::cardHover(dark));
    p.drawRoundedRect(r, 8, 8);
  }
  const QPixmap glyph = glyphPixmap(icon_, 20, AppTheme::primary(dark), devicePixelRatioF());
  p.drawPixmap(QPointF(10, (height() - 20) / 2.0), glyph);
  QFont f = font();
  f.setPixelSize(14);
  f.setWeight(QFont::DemiBold);
  p.setFont(f);
  p.setPen(AppTheme::onBg(dark));
  p.drawText(QRectF(42, 7, width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
  f.setPixelSize(12);
  f.setWeight(QFont::Normal);
  p.setFont(f);
  p.setPen(AppTheme::muted(dark));
  p.drawText(QRectF(42, 27, width() - 80, 18), Qt::AlignLeft | Qt::AlignVCenter, subtitle_);
  // The chevron.
  p.setPen(QPen(AppTheme::muted(dark), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const double cx = width() - 18;
  const double cy = height() / 2.0;
  p.drawLine(QPointF(cx - 3, cy - 5), QPointF(cx + 2, cy));
  p.drawLine(QPointF(cx + 2, cy), QPointF(cx - 3, cy + 5));
}

// --- _SandboxSection ------------------------------------------------------------------

_SandboxSection::_SandboxSection(SettingsCubit* settings, SandboxSectionDeps deps, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      engine_(deps.engine ? deps.engine : &EngineSetupService::instance()),
      clock_(deps.clock ? deps.clock : &Clock::system()),
      askReboot_(std::move(deps.askReboot)),
      openTester_(std::move(deps.openTester)) {
  if (!askReboot_) askReboot_ = _confirmReboot;
  if (!openTester_) openTester_ = &SettingsPage::openSandboxTester;
  const bool dark = AppTheme::isDark(parent);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new _SettingsScroll(this);
  scroll->addChild(new _SectionHeader(GlyphIcon::Terminal, QStringLiteral("Sandbox"),
                                      QStringLiteral("Where the agent runs media, documents and scripts \u2014 ffmpeg, "
                                                     "image conversion, PDFs, OCR, Python and shell.")));

  // Placement.
  auto* placement = new QWidget;
  auto* placementColumn = new QVBoxLayout(placement);
  placementColumn->setContentsMargins(0, 0, 0, 0);
  placementColumn->setSpacing(6);
  auto* placementRow = new QHBoxLayout;
  auto* placementText = new QVBoxLayout;
  placementText->setSpacing(2);
  placementTitle_ = _textLine(QStringLiteral("Run the sandbox on this computer"), AppTheme::onBg(dark), 14, 600);
  placementSubtitle_ = _textLine(QString(), AppTheme::muted(dark), 12.5, 400);
  placementText->addWidget(placementTitle_);
  placementText->addWidget(placementSubtitle_);
  placementRow->addLayout(placementText, 1);
  placement_ = new SwitchButton(placement);
  placement_->setAccessibleName(QStringLiteral("Run the sandbox on this computer"));
  placementRow->addWidget(placement_, 0, Qt::AlignVCenter);
  placementColumn->addLayout(placementRow);
  connect(placement_, &QAbstractButton::clicked, this, [this](bool on) {
    if (settings_)
      _detach(settings_->setSandboxMode(on ? QStringLiteral("local") : QStringLiteral("cloud")),
              QStringLiteral("setSandboxMode"));
    render();
  });
  warning_ = new QWidget(placement);
  auto* warnRow = new QHBoxLayout(warning_);
  warnRow->setContentsMargins(0, 4, 0, 0);
  warnRow->setSpacing(6);
  auto* warnIcon = new QLabel(warning_);
  warnIcon->setObjectName(QStringLiteral("WarningIcon"));
  warnIcon->setFixedSize(16, 16);
  warnRow->addWidget(warnIcon, 0, Qt::AlignTop);
  auto* warnText = _textLine(QStringLiteral("Local is selected but nothing is running here yet, so media, document "
                                            "and script tools will fail. Set it up below."),
                             AppTheme::danger(dark), 12.5, 500, warning_);
  warnText->setObjectName(QStringLiteral("WarningText"));
  warnRow->addWidget(warnText, 1);
  placementColumn->addWidget(warning_);
  scroll->addChild(new _SettingsCard(placement));
  scroll->addSpacing(12);

  // Progress, while busy.
  auto* progress = new QWidget;
  auto* progressColumn = new QVBoxLayout(progress);
  progressColumn->setContentsMargins(0, 0, 0, 0);
  progressColumn->setSpacing(6);
  progressTitle_ = _textLine(QString(), AppTheme::onBg(dark), 14, 600);
  bar_ = new QProgressBar;
  bar_->setTextVisible(false);
  bar_->setFixedHeight(6);
  bar_->setAccessibleName(QStringLiteral("Setup progress"));
  progressNote_ = _textLine(QString(), AppTheme::muted(dark), 12.5, 400);
  progressHint_ = _textLine(QStringLiteral("This can take several minutes. Chat keeps working meanwhile."),
                            AppTheme::muted(dark), 12.5, 400);
  progressColumn->addWidget(progressTitle_);
  progressColumn->addWidget(bar_);
  progressColumn->addWidget(progressNote_);
  progressColumn->addWidget(progressHint_);
  progressCard_ = new _SettingsCard(progress);
  scroll->addChild(progressCard_);
  scroll->addSpacing(12);

  // Engine.
  engineBody_ = new QWidget;
  auto* engineColumn = new QVBoxLayout(engineBody_);
  engineColumn->setContentsMargins(0, 0, 0, 0);
  engineColumn->setSpacing(8);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* checking = new ProgressRing(engineBody_, 14);
  checking->setObjectName(QStringLiteral("CheckingSpinner"));
  titleRow->addWidget(checking, 0, Qt::AlignVCenter);
  engineTitle_ = _textLine(QString(), AppTheme::onBg(dark), 15, 700, engineBody_);
  engineTitle_->setAccessibleName(QStringLiteral("Engine state"));
  titleRow->addWidget(engineTitle_, 1);
  engineColumn->addLayout(titleRow);
  engineText_ = _textLine(QString(), AppTheme::muted(dark), 13, 400, engineBody_);
  engineColumn->addWidget(engineText_);
  engineError_ = _monoLine(QString(), AppTheme::danger(dark), engineBody_);
  engineColumn->addWidget(engineError_);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(8);
  action_ = _roleButton(QString(), "filled", std::nullopt, engineBody_);
  auto* actionSpinner = new ProgressRing(action_, 14);
  actionSpinner->setObjectName(QStringLiteral("ActionSpinner"));
  actionSpinner->setColor(QColor(Qt::white));
  actionSpinner->move(10, 0);
  actionSpinner->hide();
  recheck_ = _roleButton(QStringLiteral("Re-check"), "outlined", std::nullopt, engineBody_);
  recheck_->setAccessibleName(QStringLiteral("Re-check"));
  actions->addWidget(action_);
  actions->addWidget(recheck_);
  actions->addStretch(1);
  engineColumn->addLayout(actions);
  scroll->addChild(new _SettingsCard(engineBody_));
  connect(recheck_, &QPushButton::clicked, this, [this] { _detach(_refresh(), QStringLiteral("check")); });
  connect(action_, &QPushButton::clicked, this, [this] {
    if (!state_ || busy_) return;
    switch (*state_) {
      case EngineState::ready:
      case EngineState::sandboxMissing:
        _detach(_run(QStringLiteral("Starting the sandbox"), [this] { return _provision(); }),
                QStringLiteral("provision"));
        break;
      case EngineState::engineMissing:
        _detach(_run(QStringLiteral("Setting up"), [this] { return _install(); }), QStringLiteral("install"));
        break;
      case EngineState::rebootRequired:
      case EngineState::unknown:
        _detach(_refresh(), QStringLiteral("check"));
        break;
      case EngineState::unsupported:
        break;
    }
  });
  scroll->addSpacing(12);

  // Tools.
  auto* tools = new QWidget;
  auto* toolsColumn = new QVBoxLayout(tools);
  toolsColumn->setContentsMargins(0, 0, 0, 0);
  toolsColumn->setSpacing(6);
  toolsColumn->addWidget(_textLine(QStringLiteral("Test & Debug"), AppTheme::onBg(dark), 14, 600, tools));
  tester_ = new _DebugButton(GlyphIcon::Tune, QStringLiteral("Tool Tester"),
                             QStringLiteral("Invoke each sandbox tool directly"), tools);
  toolsColumn->addWidget(tester_);
  connect(tester_, &QAbstractButton::clicked, this, [this] { openTester_(tester_, kSandboxSseUrl); });
  scroll->addChild(new _SettingsCard(tools));
  scroll->addSpacing(12);

  // Software.
  auto* software = new QWidget;
  auto* softwareColumn = new QVBoxLayout(software);
  softwareColumn->setContentsMargins(0, 0, 0, 0);
  softwareColumn->setSpacing(6);
  softwareColumn->addWidget(
      _textLine(QStringLiteral("Pre-installed software"), AppTheme::onBg(dark), 14, 600, software));
  softwareColumn->addWidget(_monoLine(
      QStringLiteral("python3 \u00b7 gcc \u00b7 g++ \u00b7 make \u00b7 ffmpeg \u00b7 imagemagick \u00b7 pandoc \u00b7 "
                     "weasyprint \u00b7 tesseract (OCR) \u00b7 piper (text-to-speech) \u00b7 poppler-utils \u00b7 "
                     "ghostscript \u00b7 jq \u00b7 git \u00b7 curl \u00b7 wget \u00b7 zip"),
      AppTheme::onBg(dark), software));
  softwareColumn->addWidget(_textLine(QStringLiteral("Anything else can be installed on request with install_package "
                                                     "\u2014 including Node \u2014 and it persists across sessions."),
                                      AppTheme::muted(dark), 12.5, 400, software));
  scroll->addChild(new _SettingsCard(software));
  scroll->finish();
  column->addWidget(scroll);

  if (engine_)
    connect(engine_, &EngineSetupService::progress, this, [this](const EngineProgress& event) {
      progress_ = event;
      render();
    });
  if (settings_) connect(settings_, &CubitBase::changed, this, &_SandboxSection::render);
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &_SandboxSection::render);
  render();
  _detach(_refresh(), QStringLiteral("check"));
}

QString _SandboxSection::placementSubtitle() const { return placementSubtitle_->text(); }
bool _SandboxSection::warningShown() const { return !warning_->isHidden(); }
QString _SandboxSection::engineTitle() const { return engineTitle_->text(); }
QString _SandboxSection::engineText() const { return engineText_->text(); }
QString _SandboxSection::engineError() const { return engineError_->isHidden() ? QString() : engineError_->text(); }
bool _SandboxSection::progressShown() const { return !progressCard_->isHidden(); }
QString _SandboxSection::progressTitle() const { return progressTitle_->text(); }
QString _SandboxSection::progressNote() const { return progressNote_->text(); }

void _SandboxSection::render() {
  const bool dark = AppTheme::isDark(this);
  const QString mode = settings_ ? settings_->state().sandboxMode : QStringLiteral("local");
  const bool local = mode == QLatin1String("local");
  placement_->setChecked(local);
  placementSubtitle_->setText(local ? QStringLiteral("Local (default): the work runs on your machine and never leaves "
                                                     "it \u2014 generated files are served from here too.")
                                    : QStringLiteral("Cloud: the work runs in the shared cloud sandbox."));
  placement_->setAccessibleDescription(placementSubtitle_->text());
  _styleLabel(placementTitle_, AppTheme::onBg(dark), 14, 600);
  _styleLabel(placementSubtitle_, AppTheme::muted(dark), 12.5, 400);
  warning_->setVisible(_placementWarningShown(mode, state_));
  if (auto* wi = warning_->findChild<QLabel*>(QStringLiteral("WarningIcon")))
    wi->setPixmap(glyphPixmap(GlyphIcon::ErrorOutline, 16, AppTheme::danger(dark), devicePixelRatioF()));
  if (auto* wt = warning_->findChild<QLabel*>(QStringLiteral("WarningText")))
    _styleLabel(wt, AppTheme::danger(dark), 12.5, 500);

  progressCard_->setVisible(busy_);
  if (busy_) {
    progressTitle_->setText(progress_ ? progress_->label() : workingLabel(busyLabel_));
    if (progress_ && progress_->percent > 0) {
      bar_->setRange(0, 100);
      bar_->setValue(std::clamp(progress_->percent, 0, 100));
    } else {
      bar_->setRange(0, 0);
    }
    progressNote_->setText(progress_ ? QString::number(progress_->percent) + QLatin1Char('%')
                                     : QStringLiteral("You may be asked for your password."));
  }
  _styleLabel(progressTitle_, AppTheme::onBg(dark), 14, 600);
  _styleLabel(progressNote_, AppTheme::muted(dark), 12.5, 400);
  _styleLabel(progressHint_, AppTheme::muted(dark), 12.5, 400);
  renderEngine();
}

void _SandboxSection::renderEngine() {
  const bool dark = AppTheme::isDark(this);
  const _EngineCardText card = _engineCardText(state_);
  if (auto* spinner = engineBody_->findChild<ProgressRing*>(QStringLiteral("CheckingSpinner")))
    spinner->setVisible(!state_);
  engineTitle_->setText(card.title);
  engineText_->setText(card.text);
  _styleLabel(engineTitle_, AppTheme::onBg(dark), 15, 700);
  _styleLabel(engineText_, AppTheme::muted(dark), 13, 400);
  const std::optional<QString> error = engine_ ? engine_->lastError() : std::nullopt;
  const bool showError = error && !error->isEmpty() && !busy_ && state_ != EngineState::ready;
  engineError_->setText(showError ? *error : QString());
  engineError_->setVisible(showError);
  _styleLabel(engineError_, AppTheme::danger(dark), 12, 400);
  QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  mono.setPixelSize(12);
  engineError_->setFont(mono);

  const bool hasAction = !card.action.isEmpty();
  action_->setVisible(hasAction);
  recheck_->setVisible(hasAction);
  // A run disables the buttons: the keyboard focus stays in the section rather than
  // leaving for the window's first control.
  if (busy_ && (action_->hasFocus() || recheck_->hasFocus())) tester_->setFocus(Qt::OtherFocusReason);
  recheck_->setEnabled(!busy_);
  action_->setEnabled(!busy_);
  auto* spinner = action_->findChild<ProgressRing*>(QStringLiteral("ActionSpinner"));
  if (busy_) {
    // Whichever action it stands for, a busy button shows the run.
    action_->setText(QStringLiteral("      ") + workingLabel(busyLabel_));
    action_->setIcon(QIcon());
    action_->setAccessibleName(workingLabel(busyLabel_));
    spinner->show();
    spinner->move(12, (action_->sizeHint().height() - spinner->height()) / 2);
  } else {
    spinner->hide();
    action_->setText(card.action);
    action_->setAccessibleName(card.action);
    const GlyphIcon icon = state_ == EngineState::engineMissing    ? GlyphIcon::Download
                           : state_ == EngineState::ready          ? GlyphIcon::Restart
                           : state_ == EngineState::sandboxMissing ? GlyphIcon::Terminal
                                                                   : GlyphIcon::Refresh;
    action_->setIcon(glyphIcon(icon, 16, QColor(Qt::white)));
  }
}

QCoro::Task<void> _SandboxSection::_refresh() {
  QPointer<_SandboxSection> self(this);
  QPointer<EngineSetupService> engine = engine_;
  state_.reset();
  render();
  if (!engine) co_return;
  const EngineState result = co_await engine->check();
  if (!self) co_return;
  state_ = result;
  render();
}

QCoro::Task<void> _SandboxSection::_run(QString label, std::function<QCoro::Task<void>()> body) {
  QPointer<_SandboxSection> self(this);
  if (engine_) engine_->clearLastError();
  busy_ = true;
  busyLabel_ = label;
  progress_.reset();
  render();
  try {
    QCoro::Task<void> work = body();
    co_await std::move(work);
  } catch (...) {
    if (self) {
      busy_ = false;
      busyLabel_.reset();
      render();
    }
    throw;
  }
  if (!self) co_return;
  busy_ = false;
  busyLabel_.reset();
  render();
  co_await _refresh();
}

QCoro::Task<void> _SandboxSection::_install() {
  QPointer<_SandboxSection> self(this);
  QPointer<EngineSetupService> engine = engine_;
  if (!engine) co_return;
  const EngineState result = co_await engine->install();
  if (!engine) co_return;
  if (result == EngineState::ready || result == EngineState::sandboxMissing) {
    const bool started = co_await engine->provisionSandbox();
    if (started && self) co_await _settle();
  }
  if (result == EngineState::rebootRequired && self) co_await _askRebootNow();
}

QCoro::Task<void> _SandboxSection::_provision() {
  QPointer<_SandboxSection> self(this);
  QPointer<EngineSetupService> engine = engine_;
  if (!engine) co_return;
  const bool started = co_await engine->provisionSandbox();
  if (started) {
    if (self) co_await _settle();
    co_return;
  }
  if (!self || !engine) co_return;
  const std::optional<QString> error = engine->lastError();
  _snack(this, error && !error->isEmpty() ? *error : QStringLiteral("The sandbox did not start."), kSnackMs);
}

QCoro::Task<void> _SandboxSection::_settle() {
  QPointer<_SandboxSection> self(this);
  QPointer<EngineSetupService> engine = engine_;
  Clock* clock = clock_;
  for (int probe = 0; probe < kSettleProbes; ++probe) {
    if (!engine) co_return;
    const bool up = co_await engine->isSandboxUp();
    if (up || !self) co_return;
    // No pause after the last probe.
    if (probe + 1 < kSettleProbes) co_await clock->sleep(kSettlePauseMs);
    if (!self) co_return;
  }
}

QCoro::Task<void> _SandboxSection::_askRebootNow() {
  QPointer<_SandboxSection> self(this);
  QPointer<EngineSetupService> engine = engine_;
  auto ask = askReboot_;
  const bool yes = co_await ask(this);
  if (!yes || !self || !engine) co_return;
  const bool started = co_await engine->rebootNow();
  if (started || !self || !engine) co_return;
  const std::optional<QString> error = engine->lastError();
  _snack(this,
         error && !error->isEmpty() ? *error
                                    : QStringLiteral("Could not start the restart. Restart this computer yourself, "
                                                     "then open Halvenor again."),
         kSnackMs);
}

}  // namespace hv::settings_views
