#pragma once

#include "api/vi_ro_zedi_local.h"
#include "core/cubit.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// What the local disk section shows.
struct LocalDiskState {
  /// The last list read; kept while a refresh runs or after one failed.
  QList<LocalFootprintItem> items;
  qint64 totalBytes = 0;
  qint64 ceilingBytes = 0;
  bool overCeiling = false;
  bool loading = true;
  /// The service's own "error" or why the read failed; none when fine.
  std::optional<QString> error;
  /// Name of the item being removed.
  std::optional<QString> removing;
};

/// The outcome of one removal, for the snack bar.
struct ReclaimOutcome {
  bool ok = false;
  /// "Done", the service's message, or "Could not remove <name>: <why>".
  QString text;
};

/// Reads what Halvenor created on this machine from the service and removes items one
/// at a time on the user's word. The service decides what is listed and removed.
class LocalDiskCubit : public Cubit<LocalDiskState> {
  Q_OBJECT
 public:
  using FetchFootprint = std::function<QCoro::Task<LocalFootprint>()>;
  using Reclaim = std::function<QCoro::Task<std::optional<QString>>(const QString&, const Json&)>;

  /// Defaults call the backend.
  explicit LocalDiskCubit(FetchFootprint fetch = {}, Reclaim reclaim = {}, QObject* parent = nullptr);

  /// Reads the footprint again.
  QCoro::Task<void> refresh();
  /// Removes `item` (the caller has asked the user), then reads the list again.
  QCoro::Task<ReclaimOutcome> reclaim(LocalFootprintItem item);

 signals:
  /// A removal ended; emitted before the list is read again.
  void reclaimEnded(const hv::ReclaimOutcome& outcome);

 private:
  FetchFootprint fetch_;
  Reclaim reclaim_;
};

/// A byte count for people: "0 B", "1.5 KB", "10 KB", "5.0 GB".
[[nodiscard]] QString humanBytes(qint64 bytes);

}  // namespace hv
