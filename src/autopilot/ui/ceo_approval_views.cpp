// The awaiting-approval view, its banner, the reject sheet and the architecture strip.
#include "autopilot/ui/ceo_loop_actions.h"
#include "autopilot/ui/ceo_loop_pieces.h"
#include "autopilot/ui/ceo_loop_views.h"
#include "shared/ui/in_window_dialog.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace hv {

namespace {

QPushButton* approvalTextButton(const QString& label, QRgb color, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setProperty("hvRole", QStringLiteral("text"));
  button->setProperty("hvSize", QStringLiteral("small"));
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton { color: %1; font-weight: 600; }").arg(QColor::fromRgba(color).name(QColor::HexRgb)));
  return button;
}

QFrame* approvalDivider(bool isDark, QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFixedHeight(1);
  line->setAutoFillBackground(true);
  QPalette pal = line->palette();
  pal.setColor(QPalette::Window, AppTheme::border(isDark));
  line->setPalette(pal);
  return line;
}

}  // namespace

// ---- Reject sheet ------------------------------------------------------------------------

_RejectSheet::_RejectSheet(RejectSheetKind kind, const AutopilotState& autopilot, bool isDark, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), isDark_(isDark) {
  setObjectName(QStringLiteral("RejectSheet"));
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setWindowTitle(tr("Reject Iteration %1").arg(autopilot.iterationNumber));
  setAccessibleName(windowTitle());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 20);
  column->setSpacing(10);
  column->addWidget(ceoLabel(windowTitle(), this, 13, QFont::Bold, AppTheme::onBg(isDark)));
  if (kind == RejectSheetKind::view) {
    column->addWidget(ceoLabel(tr("The Autopilot will amend the plans based on your feedback and re-present."), this,
                               9.5, QFont::Normal, AppTheme::muted(isDark)));
  }
  label_ = ceoLabel(kind == RejectSheetKind::view ? tr("Notes / feedback (optional)") : tr("Feedback (optional)"), this,
                    9, QFont::Medium, AppTheme::muted(isDark));
  column->addWidget(label_);
  field_ = new QPlainTextEdit(this);
  field_->setTabChangesFocus(true);
  field_->setAccessibleName(label_->text());
  field_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  if (kind == RejectSheetKind::view) field_->setPlaceholderText(tr("e.g. Focus more on scalability…"));
  field_->setPlainText(autopilot.lastRejectionNotes.value_or(QString()).left(kRejectNotesMaxLength));
  field_->moveCursor(QTextCursor::End);
  label_->setBuddy(field_);
  column->addWidget(field_);
  counter_ = ceoLabel({}, this, 8.5, QFont::Normal, AppTheme::muted(isDark));
  counter_->setAlignment(Qt::AlignRight);
  column->addWidget(counter_);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  cancel_ = new QPushButton(tr("Cancel"), this);
  cancel_->setProperty("hvRole", QStringLiteral("text"));
  reject_ = new QPushButton(tr("Reject"), this);
  reject_->setProperty("hvRole", QStringLiteral("filled"));
  reject_->setProperty("hvTone", QStringLiteral("danger"));
  reject_->setIcon(QIcon(ceoIcon(CeoIcon::close, 16, Qt::white)));
  actions->addWidget(cancel_);
  actions->addWidget(reject_);
  column->addLayout(actions);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(reject_, &QPushButton::clicked, this, &QDialog::accept);
  connect(field_, &QPlainTextEdit::textChanged, this, &_RejectSheet::capAndGrow);
  setMinimumWidth(460);
  capAndGrow();
  field_->setFocus();
}

QString _RejectSheet::notes() const { return rejectNotesFrom(field_->toPlainText()); }
QString _RejectSheet::fieldLabel() const { return label_->text(); }
QString _RejectSheet::counterText() const { return counter_->text(); }

void _RejectSheet::capAndGrow() {
  QString text = field_->toPlainText();
  if (text.size() > kRejectNotesMaxLength) {
    // The field takes no more than the limit: a paste or a key beyond it is cut back.
    const int cursor = std::min<int>(field_->textCursor().position(), kRejectNotesMaxLength);
    const QSignalBlocker block(field_);
    field_->setPlainText(text.left(kRejectNotesMaxLength));
    QTextCursor c = field_->textCursor();
    c.setPosition(cursor);
    field_->setTextCursor(c);
    text = field_->toPlainText();
  }
  counter_->setText(QStringLiteral("%1/%2").arg(text.size()).arg(kRejectNotesMaxLength));
  // Grow with the text up to four lines, then scroll.
  int lines = 0;
  for (QTextBlock b = field_->document()->begin(); b.isValid(); b = b.next())
    lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
  const int typedLines = lines;
  lines = std::clamp(lines, 1, kRejectNotesMaxLines);
  // The frame and padding around the text, as the field is laid out now.
  const int chrome = std::max(0, field_->height() - field_->viewport()->height());
  const int margin = static_cast<int>(2 * field_->document()->documentMargin());
  const int height =
      field_->fontMetrics().lineSpacing() * lines + margin + std::max(chrome, 2 * field_->frameWidth()) + 2;
  // Below the limit every line shows; from there on the field scrolls.
  field_->setVerticalScrollBarPolicy(typedLines > kRejectNotesMaxLines ? Qt::ScrollBarAsNeeded
                                                                       : Qt::ScrollBarAlwaysOff);
  if (field_->height() == height) return;
  field_->setFixedHeight(height);
  if (isVisible()) adjustSize();
}

void _RejectSheet::setVisible(bool visible) {
  if (visible) showInsideWindow(this, InWindowPlacement::Bottom);
  QDialog::setVisible(visible);
  if (visible) capAndGrow();
}

void _RejectSheet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  const double radius = 16;
  // Rounded top corners: the sheet rises from the window's bottom edge.
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.quadTo(r.topLeft(), QPointF(r.left() + radius, r.top()));
  path.lineTo(r.right() - radius, r.top());
  path.quadTo(r.topRight(), QPointF(r.right(), r.top() + radius));
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  p.setPen(QPen(AppTheme::border(isDark_), 1));
  p.setBrush(AppTheme::surface(isDark_));
  p.drawPath(path);
}

_RejectSheet* _showRejectSheet(QWidget* context, RejectSheetKind kind, const AutopilotState& autopilot, bool isDark,
                               CeoLoopActions* actions) {
  auto* sheet = new _RejectSheet(kind, autopilot, isDark, context->window());
  QPointer<CeoLoopActions> target(actions);
  QObject::connect(sheet, &QDialog::accepted, sheet, [sheet, target] {
    // Taken before the sheet goes: the notes are sent also when empty.
    const QString notes = sheet->notes();
    if (target) target->run(CeoAction::reject, notes);
  });
  sheet->open();
  sheet->field()->setFocus();
  return sheet;
}

// ---- Banner ------------------------------------------------------------------------------

CeoApprovalBanner::CeoApprovalBanner(QString projectId, AutopilotState autopilot, bool isDark, CeoLoopActions* actions,
                                     QWidget* parent)
    : QWidget(parent), autopilot_(std::move(autopilot)), isDark_(isDark), actions_(actions) {
  Q_UNUSED(projectId);
  setObjectName(QStringLiteral("CeoApprovalBanner"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 6, 10, 6);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(ceoIcon(CeoIcon::chatRead, 18, QColor::fromRgba(ceo_colors::amber), devicePixelRatioF()));
  text_ = ceoLabel({}, this, 10, QFont::DemiBold, AppTheme::warning(isDark));
  approve_ = approvalTextButton(tr("Approve"), ceo_colors::green, this);
  reject_ = approvalTextButton(tr("Reject"), ceo_colors::red, this);
  row->addWidget(icon);
  row->addWidget(text_, 1);
  row->addWidget(approve_);
  row->addWidget(reject_);
  connect(approve_, &QPushButton::clicked, this, [this] {
    if (actions_) actions_->run(CeoAction::approve);
  });
  connect(reject_, &QPushButton::clicked, this, [this] {
    if (actions_ && !actions_->isBusy(CeoAction::reject))
      _showRejectSheet(this, RejectSheetKind::banner, autopilot_, isDark_, actions_);
  });
  if (actions_) connect(actions_, &CeoLoopActions::busyChanged, this, &CeoApprovalBanner::syncBusy);
  setAutopilot(autopilot_);
  syncBusy();
}

void CeoApprovalBanner::setAutopilot(const AutopilotState& autopilot) {
  autopilot_ = autopilot;
  text_->setText(tr("⏸️ Autopilot Iteration %1 awaiting approval").arg(autopilot.iterationNumber));
  setAccessibleName(text_->text());
}

QString CeoApprovalBanner::text() const { return text_->text(); }

void CeoApprovalBanner::syncBusy() {
  const bool busy = actions_ && actions_->isBusy(CeoAction::approve);
  approve_->setEnabled(!busy);
  reject_->setEnabled(!busy);
}

void CeoApprovalBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ceoTint(ceo_colors::amber, 0.12));
  p.fillRect(QRect(0, height() - 1, width(), 1), ceoTint(ceo_colors::amber, 0.3));
}

// ---- Architecture strip ------------------------------------------------------------------

_ArchitectureApproveButton::_ArchitectureApproveButton(bool isDark, CeoLoopActions* actions, QWidget* parent)
    : QWidget(parent), actions_(actions) {
  setObjectName(QStringLiteral("ArchitectureApprove"));
  setAccessibleName(tr("Architecture ready for review"));
  const QColor warning = AppTheme::warning(isDark);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 10, 10, 10);
  row->setSpacing(10);
  auto* icon = new QLabel(this);
  icon->setPixmap(ceoIcon(CeoIcon::architecture, 20, QColor::fromRgba(ceo_colors::amber), devicePixelRatioF()));
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  lines->addWidget(ceoLabel(tr("Architecture ready for review"), this, 10, QFont::Bold, warning));
  lines->addWidget(
      ceoLabel(tr("Open the Repos tab → ARCHITECTURE.md, then approve below."), this, 9, QFont::Normal, warning));
  approve_ = new _CeoBusyButton(tr("Approve"), CeoIcon::check, Qt::white, this);
  approve_->setProperty("hvRole", QStringLiteral("filled"));
  approve_->setProperty("hvSize", QStringLiteral("small"));
  approve_->setAccessibleDescription(tr("Approve the architecture"));
  approve_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-color: %1; color: white; }")
                              .arg(warning.name(QColor::HexRgb)));
  row->addWidget(icon, 0, Qt::AlignVCenter);
  row->addLayout(lines, 1);
  row->addWidget(approve_, 0, Qt::AlignVCenter);
  connect(approve_, &QPushButton::clicked, this, [this] {
    if (actions_) actions_->run(CeoAction::approveArchitecture);
  });
  if (actions_) connect(actions_, &CeoLoopActions::busyChanged, this, &_ArchitectureApproveButton::syncBusy);
  syncBusy();
}

void _ArchitectureApproveButton::syncBusy() {
  approve_->setBusy(actions_ && actions_->isBusy(CeoAction::approveArchitecture));
}

void _ArchitectureApproveButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(ceoTint(ceo_colors::amber, 0.4), 1));
  p.setBrush(ceoTint(ceo_colors::amber, 0.1));
  p.drawRoundedRect(r, 10, 10);
}

// ---- Awaiting view -----------------------------------------------------------------------

_AwaitingApprovalView::_AwaitingApprovalView(CeoViewArgs args, QWidget* parent)
    : _CeoStatusView(std::move(args), parent) {
  const bool dark = args_.isDark;
  const AutopilotState& a = args_.autopilot;
  setAccessibleName(tr("Autopilot awaiting approval"));
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(12);
  if (showsSpineProgress(a)) {
    auto* progress = new _SpineProgressBar(dark, content);
    progress->setAutopilot(a);
    column->addWidget(progress);
  }
  if (showsArchitectureStrip(a)) {
    strip_ = new _ArchitectureApproveButton(dark, args_.actions, content);
    column->addWidget(strip_);
  }
  if (a.iterationSummary && !a.iterationSummary->isEmpty()) {
    auto* card = new _CeoTintedBox(AppTheme::cardBg(dark), ceoTint(ceo_colors::amber, 0.4), 12, content);
    summary_ = card;
    card->setAccessibleName(tr("Iteration %1 Summary").arg(a.iterationNumber));
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(14, 12, 14, 12);
    cardColumn->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    auto* icon = new QLabel(card);
    icon->setPixmap(ceoIcon(CeoIcon::summary, 18, QColor::fromRgba(ceo_colors::amber), devicePixelRatioF()));
    heading->addWidget(icon);
    heading->addWidget(
        ceoLabel(tr("Iteration %1 Summary").arg(a.iterationNumber), card, 10.5, QFont::Bold, AppTheme::onBg(dark)), 1);
    if (a.parkingLotCount > 0) {
      parking_ = new QLabel(QStringLiteral("🅿 %1").arg(a.parkingLotCount), card);
      parking_->setToolTip(tr("%1 item(s) in parking lot").arg(a.parkingLotCount));
      parking_->setAccessibleName(parking_->toolTip());
      parking_->setContentsMargins(8, 2, 8, 2);
      parking_->setStyleSheet(QStringLiteral("QLabel { color: #757575; background: %1; border-radius: 9px; }")
                                  .arg(ceoTint(ceo_colors::grey, 0.15).name(QColor::HexArgb)));
      heading->addWidget(parking_);
    }
    cardColumn->addLayout(heading);
    cardColumn->addWidget(ceoLabel(*a.iterationSummary, card, 10, QFont::Normal, AppTheme::onBg(dark)));
    column->addWidget(card);
  }
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  approve_ = new _CeoBusyButton(tr("Approve & Execute"), CeoIcon::check, Qt::white, content);
  approve_->setProperty("hvRole", QStringLiteral("filled"));
  approve_->setStyleSheet(
      QStringLiteral("QPushButton { background-color: #4CAF50; border-color: #4CAF50; color: white; }"));
  reject_ = new _CeoBusyButton(tr("Reject"), CeoIcon::close, QColor::fromRgba(ceo_colors::red), content);
  reject_->setProperty("hvRole", QStringLiteral("outlined"));
  reject_->setStyleSheet(QStringLiteral("QPushButton { color: #F44336; border-color: #F44336; }"));
  buttons->addWidget(approve_, 1);
  buttons->addWidget(reject_, 1);
  column->addLayout(buttons);
  column->addWidget(approvalDivider(dark, content));
  log_ = new CeoLogList(dark, content);
  log_->setFitsContents(true);
  column->addWidget(log_);
  noActivity_ = ceoLabel(tr("No Autopilot activity yet"), content, 10, QFont::Normal, AppTheme::muted(dark));
  noActivity_->setAlignment(Qt::AlignCenter);
  column->addWidget(noActivity_);
  column->addWidget(approvalDivider(dark, content));
  auto* topics = new _TopicsCoveredRow(dark, content);
  topics->setTopics(a.topicsCovered);
  column->addWidget(topics);
  column->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(ceoScrolling(content, this));

  connect(approve_, &QPushButton::clicked, this, [this] {
    if (args_.actions) args_.actions->run(CeoAction::approve);
  });
  connect(reject_, &QPushButton::clicked, this, [this] {
    if (args_.actions && !args_.actions->isBusy(CeoAction::reject))
      _showRejectSheet(this, RejectSheetKind::view, args_.autopilot, args_.isDark, args_.actions);
  });
  setLogs(args_.logs);
  syncBusy();
}

bool _AwaitingApprovalView::update(const AutopilotState& autopilot, const QList<ProgressLog>& logs) {
  if (!(autopilot == args_.autopilot)) return false;
  args_.logs = logs;
  setLogs(logs);
  return true;
}

void _AwaitingApprovalView::setLogs(const QList<ProgressLog>& logs) {
  const QList<ProgressLog> entries = awaitingLogEntries(logs);
  log_->setEntries(entries);
  log_->setVisible(!entries.isEmpty());
  noActivity_->setVisible(entries.isEmpty());
}

bool _AwaitingApprovalView::showsNoActivity() const { return noActivity_->isVisibleTo(this); }

void _AwaitingApprovalView::syncBusy() {
  const bool busy = args_.actions && args_.actions->isBusy(CeoAction::approve);
  approve_->setBusy(busy && args_.actions->isRunning(CeoAction::approve));
  reject_->setBusy(busy && args_.actions->isRunning(CeoAction::reject));
  approve_->setEnabled(!busy);
  reject_->setEnabled(!busy);
}

}  // namespace hv
