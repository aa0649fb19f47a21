#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// One entry of the tag cloud.
struct TagSummary {
  QString name;
  int count = 0;
  QStringList entityTypes;

  [[nodiscard]] static TagSummary fromJson(const Json& json);
};

/// One item carrying a tag.
struct TagEntry {
  QString entityId;
  std::optional<QString> entityLabel;

  [[nodiscard]] static TagEntry fromJson(const Json& json);
};

}  // namespace hv
