#include "autopilot/ui/ceo_loop_views.h"

#include "autopilot/ui/ceo_loop_actions.h"
#include "autopilot/ui/ceo_loop_pieces.h"
#include "shared/ui/card_dialog.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QFrame* ceoDivider(bool isDark, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, AppTheme::border(isDark));
  line->setPalette(pal);
  return line;
}

QToolButton* ceoIconButton(CeoIcon icon, const QString& tip, bool isDark, QWidget* parent) {
  auto* button = new QToolButton(parent);
  QIcon shown;
  shown.addPixmap(ceoIcon(icon, 18, AppTheme::muted(isDark), 1.0));
  shown.addPixmap(ceoIcon(icon, 18, AppTheme::muted(isDark), 2.0));
  button->setIcon(shown);
  button->setIconSize(QSize(18, 18));
  button->setToolTip(tip);
  button->setAccessibleName(tip);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::StrongFocus);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

QWidget* ceoScrolling(QWidget* content, QWidget* parent) {
  auto* scroll = new QScrollArea(parent);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes to the controls inside, and the area scrolls to the one that takes focus.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidget(content);
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
  return scroll;
}

// ---- Base pieces -------------------------------------------------------------------------

_CeoStatusView::_CeoStatusView(CeoViewArgs args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  if (args_.actions) connect(args_.actions, &CeoLoopActions::busyChanged, this, [this] { syncBusy(); });
}

bool _CeoStatusView::update(const AutopilotState& autopilot, const QList<ProgressLog>& logs) {
  Q_UNUSED(logs);
  return autopilot == args_.autopilot;
}

_CeoTintedBox::_CeoTintedBox(QColor fill, QColor border, int radius, QWidget* parent)
    : QWidget(parent), fill_(std::move(fill)), border_(std::move(border)), radius_(radius) {}

void _CeoTintedBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(border_.alpha() > 0 ? QPen(border_, 1) : QPen(Qt::NoPen));
  p.setBrush(fill_);
  if (radius_ > 0) {
    p.drawRoundedRect(r, radius_, radius_);
  } else {
    p.fillRect(rect(), fill_);
    if (border_.alpha() > 0) p.fillRect(QRect(0, height() - 1, width(), 1), border_);
  }
}

// ---- Idle --------------------------------------------------------------------------------

_IdleView::_IdleView(CeoViewArgs args, QWidget* parent) : _CeoStatusView(std::move(args), parent) {
  const bool dark = args_.isDark;
  setAccessibleName(tr("Autopilot"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);

  QColor primary = AppTheme::primary(dark);
  QColor tint = primary;
  tint.setAlphaF(0.07);
  QColor edge = primary;
  edge.setAlphaF(0.25);
  auto* intro = new _CeoTintedBox(tint, edge, 14, content);
  auto* introColumn = new QVBoxLayout(intro);
  introColumn->setContentsMargins(18, 18, 18, 18);
  introColumn->setSpacing(12);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(12);
  auto* icon = new QLabel(intro);
  icon->setPixmap(ceoIcon(CeoIcon::sparkle, 22, primary, devicePixelRatioF()));
  icon->setFixedSize(40, 40);
  icon->setAlignment(Qt::AlignCenter);
  QColor circle = primary;
  circle.setAlphaF(0.15);
  icon->setStyleSheet(
      QStringLiteral("QLabel { background: %1; border-radius: 20px; }").arg(circle.name(QColor::HexArgb)));
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  titles->addWidget(ceoLabel(tr("Autopilot"), intro, 14, QFont::Bold, AppTheme::onBg(dark)));
  titles->addWidget(ceoLabel(tr("Autonomous planning loop"), intro, 9.5, QFont::Normal, AppTheme::muted(dark)));
  titleRow->addWidget(icon);
  titleRow->addLayout(titles, 1);
  introColumn->addLayout(titleRow);
  introColumn->addWidget(ceoLabel(
      tr("The Autopilot runs autonomous group chats, reviews AI-proposed plans, and presents them for your approval "
         "before executing. Each iteration covers one strategic topic — you stay in control at every gate."),
      intro, 10, QFont::Normal, AppTheme::onBg(dark)));
  start_ = new _CeoBusyButton(tr("Start Autopilot"), CeoIcon::play, Qt::white, intro);
  start_->setProperty("hvRole", QStringLiteral("filled"));
  start_->setObjectName(QStringLiteral("StartAutopilot"));
  introColumn->addWidget(start_);
  column->addWidget(intro);

  auto* roadmap = new _CeoRoadmapCard(dark, content);
  roadmap->set({}, std::nullopt);
  column->addWidget(roadmap);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(ceoScrolling(content, this));

  connect(start_, &QPushButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::start);
  });
  syncBusy();
}

void _IdleView::syncBusy() {
  const bool busy = args_.actions && args_.actions->isBusy(CeoAction::start);
  start_->setBusy(busy, tr("Starting…"));
}

// ---- Running -----------------------------------------------------------------------------

_RunningView::_RunningView(CeoViewArgs args, QWidget* parent) : _CeoStatusView(std::move(args), parent) {
  const bool dark = args_.isDark;
  const bool executing = args_.autopilot.statusEnum() == AutopilotStatus::executing;
  setAccessibleName(tr("Autopilot running"));
  const QColor accent = executing ? QColor::fromRgba(ceo_colors::blue) : AppTheme::primary(dark);
  QColor tint = accent;
  tint.setAlphaF(0.08);
  QColor edge = accent;
  edge.setAlphaF(0.18);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  header_ = new _CeoTintedBox(tint, edge, 0, this);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(16, 10, 8, 10);
  row->setSpacing(10);
  row->addWidget(new _PulsingIndicator(accent, header_), 0, Qt::AlignVCenter);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  headline_ = ceoLabel({}, header_, 11, QFont::Bold, executing ? AppTheme::info(dark) : AppTheme::primary(dark));
  topic_ = ceoLabel({}, header_, 9.5, QFont::Normal, AppTheme::muted(dark));
  lines->addWidget(headline_);
  lines->addWidget(topic_);
  row->addLayout(lines, 1);
  refresh_ = ceoIconButton(CeoIcon::refresh, tr("Refresh now"), dark, header_);
  row->addWidget(refresh_, 0, Qt::AlignVCenter);
  if (!executing) {
    forceRetry_ = ceoIconButton(CeoIcon::restart, tr("Force retry (use if stuck)"), dark, header_);
    row->addWidget(forceRetry_, 0, Qt::AlignVCenter);
  }
  column->addWidget(header_);

  auto* inner = new QVBoxLayout;
  inner->setContentsMargins(16, 12, 16, 12);
  inner->setSpacing(10);
  progress_ = new _SpineProgressBar(dark, this);
  inner->addWidget(progress_);
  inner->addWidget(ceoDivider(dark, this));
  body_ = new QStackedWidget(this);
  log_ = new CeoLogList(dark, body_);
  body_->addWidget(log_);
  body_->addWidget(new _EmptyCanvas(dark, body_));
  inner->addWidget(body_, 1);
  inner->addWidget(ceoDivider(dark, this));
  topics_ = new _TopicsCoveredRow(dark, this);
  inner->addWidget(topics_);
  column->addLayout(inner, 1);

  connect(refresh_, &QToolButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::refresh);
  });
  if (forceRetry_) {
    connect(forceRetry_, &QToolButton::clicked, this, [this] {
      if (args_.actions) args_.actions->run(CeoAction::forceRetry);
    });
  }
  render();
  syncBusy();
}

bool _RunningView::update(const AutopilotState& autopilot, const QList<ProgressLog>& logs) {
  // The executing form has another header; a switch between the two builds it anew.
  const bool wasExecuting = args_.autopilot.statusEnum() == AutopilotStatus::executing;
  if ((autopilot.statusEnum() == AutopilotStatus::executing) != wasExecuting) return false;
  args_.autopilot = autopilot;
  args_.logs = logs;
  render();
  return true;
}

void _RunningView::render() {
  const AutopilotState& a = args_.autopilot;
  const bool executing = a.statusEnum() == AutopilotStatus::executing;
  headline_->setText(executing ? tr("Iteration %1 — executing plans").arg(a.iterationNumber)
                               : tr("Iteration %1 in progress").arg(a.iterationNumber));
  topic_->setText(a.currentTopic ? QStringLiteral("📋 ") + _topicLabel(*a.currentTopic) : QString());
  topic_->setVisible(a.currentTopic.has_value());
  progress_->setVisible(showsSpineProgress(a));
  progress_->setAutopilot(a);
  const QList<ProgressLog> entries = runningLogEntries(args_.logs);
  log_->setEntries(entries);
  body_->setCurrentIndex(entries.isEmpty() ? 1 : 0);
  topics_->setTopics(a.topicsCovered);
}

QString _RunningView::headline() const { return headline_->text(); }
QString _RunningView::topicLine() const { return topic_->isVisibleTo(this) ? topic_->text() : QString(); }
bool _RunningView::showsEmptyCanvas() const { return body_->currentIndex() == 1; }

void _RunningView::syncBusy() {
  if (!args_.actions) return;
  refresh_->setEnabled(!args_.actions->isBusy(CeoAction::refresh));
  if (forceRetry_) forceRetry_->setEnabled(!args_.actions->isBusy(CeoAction::forceRetry));
}

// ---- Completed ---------------------------------------------------------------------------

_CompletedView::_CompletedView(CeoViewArgs args, QWidget* parent) : _CeoStatusView(std::move(args), parent) {
  const bool dark = args_.isDark;
  const AutopilotState& a = args_.autopilot;
  setAccessibleName(tr("Autopilot completed"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);

  auto* card = new _CeoTintedBox(ceoTint(ceo_colors::green, 0.08), ceoTint(ceo_colors::green, 0.3), 14, content);
  auto* cardColumn = new QVBoxLayout(card);
  cardColumn->setContentsMargins(18, 16, 18, 16);
  cardColumn->setSpacing(6);
  auto* titleRow = new QHBoxLayout;
  auto* flag = new QLabel(card);
  flag->setPixmap(ceoIcon(CeoIcon::flag, 22, QColor::fromRgba(ceo_colors::green), devicePixelRatioF()));
  titleRow->addWidget(flag);
  titleRow->addWidget(ceoLabel(tr("🏁 All milestones complete"), card, 12.5, QFont::Bold, AppTheme::success(dark)), 1);
  cardColumn->addLayout(titleRow);
  if (a.completedAt) {
    cardColumn->addWidget(ceoLabel(
        tr("Completed ") + QLocale().toString(a.completedAt->toLocalTime(), QStringLiteral("MMM d, yyyy · HH:mm")),
        card, 9.5, QFont::Normal, AppTheme::muted(dark)));
  }
  if (a.iterationSummary && !a.iterationSummary->isEmpty())
    cardColumn->addWidget(ceoLabel(*a.iterationSummary, card, 10, QFont::Normal, AppTheme::onBg(dark)));
  column->addWidget(card);

  auto* roadmap = new _CeoRoadmapCard(dark, content);
  roadmap->set(a.topicsCovered, a);
  column->addWidget(roadmap);

  restart_ = new _CeoBusyButton(tr("Restart Autopilot"), CeoIcon::restart, AppTheme::primary(dark), content);
  restart_->setProperty("hvRole", QStringLiteral("outlined"));
  column->addWidget(restart_);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(ceoScrolling(content, this));
  connect(restart_, &QPushButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::start);
  });
  syncBusy();
}

void _CompletedView::syncBusy() {
  restart_->setBusy(args_.actions && args_.actions->isBusy(CeoAction::start), tr("Starting…"));
}

// ---- Not ready ---------------------------------------------------------------------------

QDialog* _showNotReadyDialog(QWidget* context, const QStringList& issues) {
  auto* dialog = new CardDialog(context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(QStringLiteral("ProjectNotReadyDialog"));
  dialog->setIcon(ceoIcon(CeoIcon::warning, 28, QColor::fromRgba(ceo_colors::amber), context->devicePixelRatioF()));
  dialog->setTitle(QObject::tr("Project Not Ready"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* lead = new QLabel(QObject::tr("Before starting the Autopilot, the following must be completed:"), content);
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
  auto* hint =
      new QLabel(QObject::tr("Use the Vision tab or ask the Project Planner agent to complete these steps."), content);
  hint->setWordWrap(true);
  ceoSetTextColor(hint, AppTheme::muted(AppTheme::isDark(context)));
  column->addWidget(hint);
  content->setFixedWidth(420);
  dialog->setContent(content);
  QPushButton* ok = dialog->addAction(QObject::tr("Got it"), CardDialog::ActionKind::Primary);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  ok->setDefault(true);
  dialog->open();
  ok->setFocus();
  return dialog;
}

}  // namespace hv
