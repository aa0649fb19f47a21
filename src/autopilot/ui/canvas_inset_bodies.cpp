#include "autopilot/ui/canvas_inset_bodies.h"

#include "autopilot/ui/canvas_icons.h"
#include "autopilot/ui/canvas_rules.h"
#include "core/error_text.h"
#include "core/log.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

constexpr const char* kInsetBodiesTag = "AutopilotCanvasPanel";

QLabel* insetBodiesPlain(const QString& text, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
  return label;
}

/// The request, with a refused or failed one read as no logs.
QCoro::Task<QList<Json>> readLogs(PlanLogsSource source, QString projectId, QString planId) {
  try {
    co_return co_await source(projectId, planId);
  } catch (...) {
    hvLog(kInsetBodiesTag) << "AutopilotCanvasPanel: plan logs failed: " << errorText(std::current_exception());
  }
  co_return QList<Json>{};
}

}  // namespace

PlanLogInsetBody::PlanLogInsetBody(QString projectId, QString planId, bool isDark, PlanLogsSource source,
                                   QWidget* parent)
    : QWidget(parent), planId_(std::move(planId)), isDark_(isDark), column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  auto* waiting = new QWidget(this);
  auto* row = new QHBoxLayout(waiting);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new ProgressRing(waiting, 14));
  row->addWidget(insetBodiesPlain(tr("loading steps…"), AppTheme::muted(isDark_), waiting), 1);
  column_->addWidget(waiting);
  QCoro::connect(readLogs(std::move(source), std::move(projectId), planId_), this,
                 [this](QList<Json> logs) { show(logs); });
}

void PlanLogInsetBody::show(const QList<Json>& logs) {
  while (auto* item = column_->takeAt(0)) {
    if (auto* w = item->widget()) w->deleteLater();
    delete item;
  }
  loading_ = false;
  const auto steps = planLogSteps(logs);
  if (steps.isEmpty()) {
    column_->addWidget(insetBodiesPlain(tr("No steps recorded for this plan."), AppTheme::muted(isDark_), this));
    rowTexts_ << tr("No steps recorded for this plan.");
  }
  const QColor red = AppTheme::canvasRed(isDark_);
  for (const auto& step : steps) {
    const bool failed = step.state == CanvasStepState::failed;
    QString text = stepPlain(step.content);
    if (failed) text += QStringLiteral("\n— ") + step.error.value_or(QString());
    rowTexts_ << text;
    auto* line = new QWidget(this);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* clock = insetBodiesPlain(canvasClock(step.createdAt), AppTheme::iconMuted(isDark_), line);
    clock->setFixedWidth(44);
    clock->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    row->addWidget(clock, 0, Qt::AlignTop);
    auto* icon = new QLabel(line);
    icon->setPixmap(canvasIcon(failed ? CanvasIcon::errorOutline : CanvasIcon::check, 16,
                               failed ? red : AppTheme::canvasGreen(isDark_)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* body = insetBodiesPlain(text, failed ? red : AppTheme::muted(isDark_), line);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    row->addWidget(body, 1);
    column_->addWidget(line);
  }
  emit loaded();
}

DiagramInsetBody::DiagramInsetBody(QString source, bool isDark, MermaidPngSource png, QWidget* parent)
    : QWidget(parent), source_(std::move(source)), isDark_(isDark) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* top = new QHBoxLayout;
  errorLabel_ = insetBodiesPlain(QString(), AppTheme::canvasRed(isDark_), this);
  errorLabel_->setMaximumHeight(errorLabel_->fontMetrics().lineSpacing() * 2 + 2);
  top->addWidget(errorLabel_, 1);
  toggle_ = new QPushButton(tr("Show source"), this);
  toggle_->setFlat(true);
  connect(toggle_, &QPushButton::clicked, this, &DiagramInsetBody::flip);
  top->addWidget(toggle_, 0, Qt::AlignTop);
  column->addLayout(top);

  box_ = new QStackedWidget(this);
  box_->setFixedHeight(kBoxHeight);
  QPointer<DiagramInsetBody> self(this);
  renderer_ = new MermaidRenderer({.code = source_,
                                   .isDark = isDark_,
                                   .height = 360,
                                   .expand = true,
                                   .background = AppTheme::panelBg(isDark_),
                                   .onError =
                                       [self](const QString& message) {
                                         if (self) self->setError(message);
                                       },
                                   .onRendered =
                                       [self] {
                                         if (self && self->error_) self->setError(std::nullopt);
                                       },
                                   .source = std::move(png)},
                                  box_);
  box_->addWidget(renderer_);
  sourceView_ = new QPlainTextEdit(source_, box_);
  sourceView_->setReadOnly(true);
  sourceView_->setFont(QFont(AppTheme::monoFamily()));
  QPalette p = sourceView_->palette();
  p.setColor(QPalette::Text, AppTheme::muted(isDark_));
  sourceView_->setPalette(p);
  sourceView_->setAccessibleName(tr("Diagram source"));
  box_->addWidget(sourceView_);
  column->addWidget(box_);
}

void DiagramInsetBody::setError(std::optional<QString> error) {
  error_ = std::move(error);
  errorLabel_->setText(error_.value_or(QString()));
}

void DiagramInsetBody::flip() {
  showSource_ = !showSource_;
  toggle_->setText(showSource_ ? tr("Show diagram") : tr("Show source"));
  box_->setCurrentWidget(showSource_ ? static_cast<QWidget*>(sourceView_) : renderer_);
}

}  // namespace hv
