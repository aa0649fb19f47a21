#include "projects/ui/claim_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hv {

ClaimDialog::ClaimDialog(const QList<Project>& projects, QWidget* parent) : CardDialog(parent) {
  setTitle(tr("Claim projects"));
  setText(
      tr("Projects created by other local users on this machine (e.g. headless autopilot runs). Claiming makes them "
         "yours in this UI."));
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (const Project& project : projects) {
    auto* row = new QWidget(list);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QCheckBox(row);
    box->setAccessibleName(project.name);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new QLabel(project.name, row);
    auto* owner = new QLabel(tr("owner: %1").arg(project.userId), row);
    owner->setProperty("hvText", QStringLiteral("bodySmall"));
    owner->setProperty("hvTone", QStringLiteral("muted"));
    title->setBuddy(box);
    texts->addWidget(title);
    texts->addWidget(owner);
    rowLayout->addWidget(box, 0, Qt::AlignTop);
    rowLayout->addLayout(texts, 1);
    column->addWidget(row);
    boxes_ << box;
    connect(box, &QCheckBox::toggled, this, [this, id = project.projectId](bool on) {
      chosen_.removeAll(id);
      if (on) chosen_ << id;
      refresh();
    });
  }
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(list);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setMinimumWidth(440);
  scroll->setMaximumHeight(320);
  setContent(scroll);

  QPushButton* cancel = addAction(tr("Cancel"), ActionKind::Text);
  claim_ = addAction(QString(), ActionKind::Primary);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(claim_, &QPushButton::clicked, this, &QDialog::accept);
  refresh();
}

void ClaimDialog::refresh() {
  claim_->setText(tr("Claim %1").arg(chosen_.size()));
  claim_->setEnabled(!chosen_.isEmpty());
}

}  // namespace hv
