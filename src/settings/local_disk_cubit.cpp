#include "settings/local_disk_cubit.h"

#include "api/api_exception.h"
#include "core/log.h"

#include <QPointer>

#include <cmath>

namespace hv {

LocalDiskCubit::LocalDiskCubit(FetchFootprint fetch, Reclaim reclaim, QObject* parent)
    : Cubit<LocalDiskState>(LocalDiskState{}, parent),
      fetch_(fetch ? std::move(fetch) : FetchFootprint(&ViRoZedi::fetchLocalFootprint)),
      reclaim_(reclaim ? std::move(reclaim) : Reclaim(&ViRoZedi::reclaimLocalItem)) {}

namespace {
QString failureText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->message();
  return QString::fromUtf8(e.what());
}
}  // namespace

QCoro::Task<void> LocalDiskCubit::refresh() {
  QPointer<LocalDiskCubit> self(this);
  LocalDiskState next = state();
  next.loading = true;
  next.error.reset();
  publish(next);
  try {
    const LocalFootprint footprint = co_await fetch_();
    if (!self) co_return;
    LocalDiskState loaded = state();
    loaded.items = footprint.items;
    loaded.totalBytes = footprint.totalBytes;
    loaded.ceilingBytes = footprint.ceilingBytes;
    loaded.overCeiling = footprint.overCeiling;
    loaded.error = footprint.error;
    loaded.loading = false;
    publish(loaded);
  } catch (const std::exception& e) {
    if (!self) co_return;
    hvLog("LocalDisk") << "Footprint read failed: " << failureText(e);
    LocalDiskState failed = state();
    failed.loading = false;
    failed.error = QStringLiteral("Could not read local usage: ") + failureText(e);
    publish(failed);
  }
}

QCoro::Task<ReclaimOutcome> LocalDiskCubit::reclaim(LocalFootprintItem item) {
  QPointer<LocalDiskCubit> self(this);
  LocalDiskState removing = state();
  removing.removing = item.name;
  publish(removing);
  ReclaimOutcome outcome;
  try {
    const auto message = co_await reclaim_(item.name, item.rawKind);
    outcome = {true, message.value_or(QStringLiteral("Done"))};
  } catch (const std::exception& e) {
    outcome = {false, QStringLiteral("Could not remove ") + item.name + QStringLiteral(": ") + failureText(e)};
  }
  if (!self) co_return outcome;
  LocalDiskState after = state();
  after.removing.reset();
  publish(after);
  emit reclaimEnded(outcome);
  if (!self) co_return outcome;
  co_await refresh();
  co_return outcome;
}

QString humanBytes(qint64 bytes) {
  if (bytes < 1) return QStringLiteral("0 B");
  static const char* units[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int divisions = 0;
  while (value >= 1024 && divisions < 4) {
    value /= 1024;
    ++divisions;
  }
  const QString number =
      value < 10 && divisions > 0 ? QString::number(value, 'f', 1) : QString::number(std::llround(value));
  return number + QLatin1Char(' ') + QLatin1String(units[divisions]);
}

}  // namespace hv
