#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// A project as the service lists it. Only the fields that the local engine reads are
/// here so far; the projects feature owns and extends this record.
struct Project {
  QString projectId;
  QString name;
  std::optional<QString> description;
  QString status;
  QStringList goals;
  /// The project's open tasks; only their number is read here.
  QList<Json> openTasks;
};

}  // namespace hv
