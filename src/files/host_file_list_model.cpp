#include "files/host_file_list_model.h"

namespace hv {

HostFileListModel::HostFileListModel(QObject* parent) : QAbstractListModel(parent) {}

int HostFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant HostFileListModel::data(const QModelIndex& index, int role) const {
  const HostFileEntry* entry = index.isValid() && index.model() == this ? entryAt(index.row()) : nullptr;
  if (!entry) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return entry->name;
    case Qt::AccessibleDescriptionRole:
      return entry->isDir ? tr("Folder") : tr("File, %1 bytes").arg(entry->size);
    case PathRole:
      return entry->path;
    case IsDirRole:
      return entry->isDir;
    case SizeRole:
      return entry->size;
    default:
      return {};
  }
}

QHash<int, QByteArray> HostFileListModel::roleNames() const {
  auto names = QAbstractListModel::roleNames();
  names.insert(PathRole, "path");
  names.insert(IsDirRole, "isDir");
  names.insert(SizeRole, "size");
  return names;
}

Qt::ItemFlags HostFileListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void HostFileListModel::setEntries(QList<HostFileEntry> entries) {
  beginResetModel();
  entries_ = std::move(entries);
  endResetModel();
}

const HostFileEntry* HostFileListModel::entryAt(int row) const {
  return row >= 0 && row < entries_.size() ? &entries_[row] : nullptr;
}

int HostFileListModel::rowOfPath(const QString& path) const {
  for (int row = 0; row < entries_.size(); ++row)
    if (entries_[row].path == path) return row;
  return -1;
}

}  // namespace hv
