#pragma once

#include "core/json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// One thing the service created on this machine (a container, a volume, ...).
struct LocalFootprintItem {
  QString name;
  QString kind;
  QString size;
  QString detail;
  QString reclaimCost;
  /// "kind" exactly as received, sent back with a removal request.
  Json rawKind;
};

/// What the service reports of its use of this machine.
struct LocalFootprint {
  QList<LocalFootprintItem> items;
  qint64 totalBytes = 0;
  qint64 ceilingBytes = 0;
  bool overCeiling = false;
  std::optional<QString> error;

  /// Reads the footprint object; a key of the wrong JSON type throws JsonFormatError.
  [[nodiscard]] static LocalFootprint fromJson(const Json& object);
};

namespace ViRoZedi {

/// GET /api/v1/local/footprint. A status other than 200 throws ApiException
/// ("HTTP <status>"); transport failures become "Network error".
QCoro::Task<LocalFootprint> fetchLocalFootprint();

/// POST /api/v1/local/reclaim {"name", "kind"}: the answer's "message", or none.
/// A non-2xx answer throws ApiException (with the answer's "message" when it has one).
QCoro::Task<std::optional<QString>> reclaimLocalItem(const QString& name, const Json& kind);

}  // namespace ViRoZedi
}  // namespace hv
