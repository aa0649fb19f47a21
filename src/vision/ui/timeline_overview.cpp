#include "vision/ui/timeline_overview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

TimelineOverview::TimelineOverview(QString projectId, QList<ProgressLog> logs, QList<ProjectPlan> plans, bool isDark,
                                   std::function<void()> onOpenPlans, QWidget* parent)
    : QWidget(parent), projectId_(std::move(projectId)), model_(new QStringListModel(this)) {
  Q_UNUSED(isDark);
  setAccessibleName(tr("Timeline"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 8, 12, 8);
  auto* head = new QHBoxLayout;
  auto* title = new QLabel(tr("Latest activity"), this);
  title->setProperty("hvText", QStringLiteral("titleSmall"));
  head->addWidget(title, 1);
  if (onOpenPlans) {
    openPlans_ = new QPushButton(tr("Open plans"), this);
    openPlans_->setProperty("hvRole", QStringLiteral("text"));
    connect(openPlans_, &QPushButton::clicked, this, [onOpenPlans] { onOpenPlans(); });
    head->addWidget(openPlans_);
  }
  column->addLayout(head);
  list_ = new QListView(this);
  list_->setModel(model_);
  list_->setAccessibleName(tr("Timeline entries"));
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setProperty("hvFocusBorder", true);  // lists show their own focus
  list_->setWordWrap(true);
  column->addWidget(list_, 1);
  setContent(std::move(logs), std::move(plans));
}

void TimelineOverview::setContent(QList<ProgressLog> logs, QList<ProjectPlan> plans) {
  std::stable_sort(logs.begin(), logs.end(),
                   [](const ProgressLog& a, const ProgressLog& b) { return a.createdAt > b.createdAt; });
  QStringList rows;
  for (const ProjectPlan& plan : plans) rows << tr("Plan: %1 — %2").arg(plan.title, plan.status);
  for (const ProgressLog& log : logs) {
    rows << QLocale::c().toString(log.createdAt.toLocalTime(), QStringLiteral("MMM d, HH:mm")) + QStringLiteral("  ") +
                log.content.simplified();
  }
  if (model_->stringList() != rows) model_->setStringList(rows);
}

QStringList TimelineOverview::rows() const { return model_->stringList(); }

}  // namespace hv
