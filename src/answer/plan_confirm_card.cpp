#include "answer/plan_confirm_card.h"

#include "answer/answer_icons.h"
#include "core/log.h"
#include "core/plain_text.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

/// The theme's colour roles for a brightness: the app's theme when it is that bright.
ColorScheme colorsFor(bool isDark) {
  const ThemeData& current = AppTheme::current();
  return current.isDark == isDark ? current.colorScheme : AppTheme::build(isDark).colorScheme;
}

/// A text value of the proposal; a value of another JSON type counts as absent.
std::optional<QString> textOf(const Json& proposal, const char* key) {
  const auto it = proposal.find(key);
  if (it == proposal.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

QString labelCss(const QColor& color, double size, std::optional<int> weight = {}) {
  return AppTheme::ui(color, size, {.fontWeight = weight}).css();
}

}  // namespace

// ---- _StatusChip -------------------------------------------------------------------------

_StatusChip::_StatusChip(const QString& status, bool isDark, QWidget* parent)
    : QWidget(parent), status_(status), isDark_(isDark) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Status: ") + status_);
  setProperty("hvAccessibleRole", int(QAccessible::StaticText));
}

void _StatusChip::setDark(bool isDark) {
  isDark_ = isDark;
  update();
}

QColor _StatusChip::fill() const {
  const QString key = status_.toLower();
  if (key == u"active") return withOpacity(QColor::fromRgba(0xFF4CAF50), 0.12);
  if (key == u"completed") return withOpacity(QColor::fromRgba(0xFF2196F3), 0.12);
  if (key == u"failed") return withOpacity(QColor::fromRgba(0xFFF44336), 0.12);
  return withOpacity(colorsFor(isDark_).outline, isDark_ ? 0.12 : 0.08);
}

QColor _StatusChip::textColor() const {
  const QString key = status_.toLower();
  if (key == u"active") return AppTheme::success(isDark_);
  if (key == u"completed") return AppTheme::info(isDark_);
  if (key == u"failed") return AppTheme::danger(isDark_);
  return withOpacity(colorsFor(isDark_).onSurface, 0.55);
}

QFont _StatusChip::labelFont() const {
  return AppTheme::ui(Qt::black, 11, {.fontWeight = 600, .letterSpacing = 0.2}).font(font());
}

QSize _StatusChip::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  return {metrics.horizontalAdvance(status_) + 14, metrics.height() + 4};
}

void _StatusChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill());
  painter.drawRoundedRect(QRectF(rect()), 4, 4);
  painter.setFont(labelFont());
  painter.setPen(textColor());
  painter.drawText(rect(), Qt::AlignCenter, status_);
}

// ---- _PlanConfirmCard --------------------------------------------------------------------

_PlanConfirmCard::_PlanConfirmCard(Json proposal, bool isDark, QWidget* parent)
    : QWidget(parent), proposal_(std::move(proposal)), isDark_(isDark) {
  if (!proposal_.is_object()) proposal_ = Json::object();
  title_ = textOf(proposal_, "title").value_or(QStringLiteral("Untitled Plan"));
  status_ = textOf(proposal_, "status").value_or(QStringLiteral("draft"));
  updatedAt_ = textOf(proposal_, "updatedAtFormatted").value_or(QString());
  projectId_ = textOf(proposal_, "projectId").value_or(QString());
  planId_ = textOf(proposal_, "planId").value_or(QString());

  setMaximumWidth(420);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setAccessibleName(QStringLiteral("Plan ready to execute: ") + title_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(0);

  auto* headRow = new QHBoxLayout;
  headRow->setSpacing(6);
  mapIcon_ = new QLabel(this);
  mapIcon_->setFixedSize(15, 15);
  headRow->addWidget(mapIcon_);
  heading_ = new QLabel(QStringLiteral("Ready to Execute"), this);
  headRow->addWidget(heading_);
  headRow->addStretch(1);
  column->addLayout(headRow);
  column->addSpacing(10);

  titleLabel_ = new QLabel(withoutBidiControls(title_), this);
  titleLabel_->setTextFormat(Qt::PlainText);  // the model's words
  titleLabel_->setWordWrap(true);
  titleLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(titleLabel_);
  column->addSpacing(4);

  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  chip_ = new _StatusChip(status_, isDark_, this);
  statusRow->addWidget(chip_);
  updated_ = new QLabel(updatedAt_, this);
  updated_->setTextFormat(Qt::PlainText);
  updated_->setVisible(!updatedAt_.isEmpty());
  statusRow->addWidget(updated_);
  statusRow->addStretch(1);
  column->addLayout(statusRow);
  column->addSpacing(14);

  actions_ = new QWidget(this);
  auto* actionRow = new QHBoxLayout(actions_);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(8);
  actionRow->addStretch(1);
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), actions_);
  cancelButton_->setProperty("hvRole", QStringLiteral("text"));
  cancelButton_->setAccessibleName(QStringLiteral("Cancel"));
  // Cancel has no effect: the proposal stays, and the user may still ask for it later.
  actionRow->addWidget(cancelButton_);
  sendButton_ = new QPushButton(QStringLiteral("Ask chat-agent"), actions_);
  sendButton_->setProperty("hvRole", QStringLiteral("filled"));
  sendButton_->setAccessibleName(QStringLiteral("Ask chat-agent"));
  sendButton_->setAccessibleDescription(QStringLiteral("Asks the chat agent to execute this plan"));
  sendButton_->setIconSize(QSize(16, 16));
  spinner_ = new ProgressRing(sendButton_, 13);
  spinner_->setStrokeWidth(1.5);
  spinner_->hide();
  connect(sendButton_, &QPushButton::clicked, this, [this] { _send(); });
  actionRow->addWidget(sendButton_);
  column->addWidget(actions_);

  result_ = new QWidget(this);
  auto* resultRow = new QHBoxLayout(result_);
  resultRow->setContentsMargins(0, 0, 0, 0);
  resultRow->setSpacing(6);
  resultIcon_ = new QLabel(result_);
  resultIcon_->setFixedSize(15, 15);
  resultRow->addWidget(resultIcon_, 0, Qt::AlignTop);
  resultText_ = new QLabel(result_);
  resultText_->setTextFormat(Qt::PlainText);
  resultText_->setWordWrap(true);
  resultRow->addWidget(resultText_, 1);
  result_->hide();
  column->addWidget(result_);

  setRunState(_RunState::idle);
}

_PlanConfirmCard::~_PlanConfirmCard() = default;

QString _PlanConfirmCard::_executionMessage(const QString& title, const QString& planId) {
  QString message = QStringLiteral("Execute the plan titled \"") + title + u'"';
  message += planId.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (plan ID: ") + planId + QStringLiteral(").");
  return message;
}

bool _PlanConfirmCard::canSend() const {
  return runState_ != _RunState::loading && !projectId_.isEmpty() && !planId_.isEmpty();
}

void _PlanConfirmCard::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  chip_->setDark(isDark);
  applyLook();
  update();
}

void _PlanConfirmCard::_send() {
  if (runState_ != _RunState::idle || !canSend()) return;
  setRunState(_RunState::loading);
  const QString message = _executionMessage(title_, planId_);
  QPointer<_PlanConfirmCard> self(this);
  try {
    if (!send_) throw std::runtime_error("There is no chat to send the message to.");
    send_(message);
  } catch (const std::exception& e) {
    hvLog("PlanConfirmCard") << "Could not start the plan's execution: " << e.what();
    if (!self) return;
    error_ = QString::fromUtf8(e.what());
    setRunState(_RunState::error);
    return;
  }
  if (self) setRunState(_RunState::success);
}

void _PlanConfirmCard::setRunStateSlot(RunStateSlot slot) {
  runSlot_ = std::move(slot);
  if (!runSlot_) return;
  // A send handed over before this card was built counts as sent.
  const _RunState kept = runSlot_();
  if (kept != _RunState::idle) setRunState(kept == _RunState::loading ? _RunState::success : kept);
}

void _PlanConfirmCard::setRunState(_RunState state) {
  const bool changed = state != runState_;
  runState_ = state;
  if (runSlot_) runSlot_() = state;
  const bool pending = state == _RunState::idle || state == _RunState::loading;
  actions_->setVisible(pending);
  result_->setVisible(!pending);
  cancelButton_->setVisible(state == _RunState::idle);
  sendButton_->setEnabled(canSend());
  sendButton_->setText(state == _RunState::loading ? QStringLiteral("Sending\u2026")
                                                   : QStringLiteral("Ask chat-agent"));
  spinner_->setVisible(state == _RunState::loading);
  if (state == _RunState::success) {
    resultText_->setText(QStringLiteral("Sent to chat-agent \u2014 check the conversation for progress."));
  } else if (state == _RunState::error) {
    resultText_->setText(error_.value_or(QStringLiteral("Failed to start execution.")));
  }
  resultText_->setAccessibleName(resultText_->text());
  applyLook();
  if (changed) emit runStateChanged(state);
}

void _PlanConfirmCard::applyLook() {
  const ColorScheme colors = colorsFor(isDark_);
  mapIcon_->setPixmap(answerIconPixmap(AnswerIcon::Map, 15, colors.primary));
  heading_->setStyleSheet(labelCss(colors.primary, 11.5, 600));
  TextStyle titleStyle = AppTheme::current().textTheme[TextRole::BodyMedium];
  titleStyle.weight = 600;
  titleStyle.color = colors.onSurface;
  titleLabel_->setStyleSheet(titleStyle.css());
  updated_->setStyleSheet(labelCss(withOpacity(colors.onSurface, 0.5), 11.5));
  cancelButton_->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; min-height: 0; %1 }")
                                   .arg(labelCss(withOpacity(colors.onSurface, 0.55), 13)));
  // The filled role gives the label its colour in each state; only the size is the card's.
  TextStyle buttonText = AppTheme::ui(colors.onPrimary, 13);
  buttonText.color.reset();
  sendButton_->setStyleSheet(
      QStringLiteral("QPushButton { padding: 8px 14px; min-height: 0; %1 }").arg(buttonText.css()));
  if (runState_ == _RunState::loading) {
    // The spinner stands where the icon was; a blank icon keeps the label in place.
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    sendButton_->setIcon(QIcon(blank));
    spinner_->setColor(colors.onPrimary);
    spinner_->move(14 + 1, (sendButton_->sizeHint().height() - 13) / 2);
  } else {
    sendButton_->setIcon(answerIcon(AnswerIcon::Send, 16, colors.onPrimary));
  }
  if (runState_ == _RunState::success) {
    const QColor success = AppTheme::success(isDark_);
    resultIcon_->setPixmap(answerIconPixmap(AnswerIcon::CheckCircle, 15, success));
    resultText_->setStyleSheet(labelCss(success, 12));
  } else if (runState_ == _RunState::error) {
    resultIcon_->setPixmap(answerIconPixmap(AnswerIcon::ErrorCircle, 15, colors.error));
    resultText_->setStyleSheet(labelCss(colors.error, 12));
  }
}

void _PlanConfirmCard::paintEvent(QPaintEvent*) {
  const ColorScheme colors = colorsFor(isDark_);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.4, 0.4, -0.4, -0.4), 14, 14);
  painter.fillPath(path, colors.surfaceContainerHighest.isValid() ? colors.surfaceContainerHighest : colors.surface);
  painter.setPen(QPen(withOpacity(colors.outline, isDark_ ? 0.45 : 0.35), 0.8));
  painter.drawPath(path);
}

}  // namespace hv
