#include "workspace/workspace_stand_in_list.h"

#include <QLabel>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

namespace hv {

WorkspaceStandInList::WorkspaceStandInList(QString title, QString note, QWidget* parent)
    : QWidget(parent),
      note_(new QLabel(note, this)),
      empty_(new QLabel(this)),
      list_(new QListView(this)),
      model_(new QStringListModel(this)) {
  setAccessibleName(title);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(12, 8, 12, 8);
  note_->setWordWrap(true);
  note_->setEnabled(false);
  col->addWidget(note_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  col->addWidget(empty_, 1);
  list_->setModel(model_);
  list_->setAccessibleName(title);
  // Its plain rows draw no focus of their own: the app's ring shows where the focus is.
  list_->setProperty("hvOwnFocus", false);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setUniformItemSizes(false);
  list_->setWordWrap(true);
  col->addWidget(list_, 1);
  connect(list_, &QListView::activated, this, [this](const QModelIndex& i) { emit activated(i.row()); });
  setEmptyText(tr("Nothing here yet."));
  setRows({});
}

void WorkspaceStandInList::setRows(const QStringList& rows) {
  if (model_->stringList() != rows) model_->setStringList(rows);
  list_->setVisible(!rows.isEmpty());
  empty_->setVisible(rows.isEmpty());
}

void WorkspaceStandInList::setEmptyText(const QString& text) {
  emptyText_ = text;
  empty_->setText(text);
}

QStringList WorkspaceStandInList::rows() const { return model_->stringList(); }

}  // namespace hv
