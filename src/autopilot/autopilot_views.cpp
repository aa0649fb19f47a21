#include "autopilot/autopilot_views.h"

#include "models/wire_values.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

QString autopilotViewsTextAt(const Json& obj, const char* key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  return it == obj.end() || it->is_null() ? QString() : wire::textOf(*it);
}

/// Empties a layout, nested layouts and their widgets included.
void clear(QLayout* layout) {
  while (auto* item = layout->takeAt(0)) {
    if (auto* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    if (auto* inner = item->layout()) clear(inner);
    delete item;
  }
}

QLabel* note(const QString& text, bool isDark, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, AppTheme::muted(isDark));
  label->setPalette(p);
  return label;
}

QPushButton* link(const QString& text, bool isDark, QWidget* parent, std::function<void()> onClick) {
  auto* button = new QPushButton(text, parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(
      QStringLiteral("QPushButton{color:%1;border:none;padding:2px 4px;}").arg(AppTheme::canvasBlue(isDark).name()));
  QObject::connect(button, &QPushButton::clicked, parent, [onClick = std::move(onClick)] {
    if (onClick) onClick();
  });
  return button;
}

}  // namespace

MilestoneBoardTab::MilestoneBoardTab(MilestoneBoardTabOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), column_(new QVBoxLayout(this)) {
  setAccessibleName(tr("Milestone board"));
  column_->setContentsMargins(16, 12, 16, 12);
  column_->setSpacing(6);
  render();
}

void MilestoneBoardTab::setState(const AutopilotCanvasState& state) {
  options_.state = state;
  render();
}

void MilestoneBoardTab::render() {
  clear(column_);
  const bool dark = options_.isDark;
  const auto& s = options_.state;
  const QString current = s.run.currentMilestoneId.value_or(QString());
  QString milestoneTitle;
  for (const auto& m : s.milestones)
    if (autopilotViewsTextAt(m, "milestoneId") == current) milestoneTitle = autopilotViewsTextAt(m, "title");
  int shown = 0;
  for (const auto& plan : s.plans) {
    const QString ms = autopilotViewsTextAt(plan, "milestoneId");
    if (current.isEmpty() || ms.isEmpty() || (ms != current && ms != milestoneTitle)) continue;
    ++shown;
    auto* row = new QHBoxLayout;
    const QString title =
        autopilotViewsTextAt(plan, "title").isEmpty() ? planIdOf(plan) : autopilotViewsTextAt(plan, "title");
    row->addWidget(note(QStringLiteral("%1 — %2").arg(title, autopilotViewsTextAt(plan, "status")), dark, this), 1);
    row->addWidget(link(tr("View coder log"), dark, this, [cb = options_.onOpenPlanLog, plan] {
      if (cb) cb(plan);
    }));
    row->addWidget(link(tr("Plan"), dark, this, [cb = options_.onOpenPlan, plan] {
      if (cb) cb(plan);
    }));
    column_->addLayout(row);
  }
  if (shown == 0) column_->addWidget(note(tr("No plans for the current milestone yet."), dark, this));
  for (const auto& artifact : s.artifacts) {
    const QString title = autopilotViewsTextAt(artifact, "title").isEmpty()
                              ? autopilotViewsTextAt(artifact, "artifactType")
                              : autopilotViewsTextAt(artifact, "title");
    column_->addWidget(
        link(title.isEmpty() ? tr("artifact") : title, dark, this, [cb = options_.onOpenArtifact, artifact] {
          if (cb) cb(artifact);
        }));
  }
  auto* actions = new QHBoxLayout;
  actions->addWidget(link(tr("Open in Timeline"), dark, this, options_.onOpenTimeline));
  actions->addStretch(1);
  column_->addLayout(actions);
  column_->addStretch(1);
}

}  // namespace hv
