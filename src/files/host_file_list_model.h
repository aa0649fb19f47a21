#pragma once

#include "files/host_file_listing.h"

#include <QAbstractListModel>

namespace hv {

/// The rows of the host file browser's current folder: one value, replaced whole when a
/// listing arrives.
class HostFileListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role {
    PathRole = Qt::UserRole + 1,
    IsDirRole,
    SizeRole,
  };

  explicit HostFileListModel(QObject* parent = nullptr);

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
  /// Every row can be dragged (into the chat).
  [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;

  void setEntries(QList<HostFileEntry> entries);
  [[nodiscard]] const QList<HostFileEntry>& entries() const { return entries_; }
  [[nodiscard]] const HostFileEntry* entryAt(int row) const;
  /// The row of the entry with this path, -1 when none.
  [[nodiscard]] int rowOfPath(const QString& path) const;

 private:
  QList<HostFileEntry> entries_;
};

}  // namespace hv
