#pragma once

#include "core/json.h"

#include <QString>

namespace hv::dev {

/// A UI block with every kind of node; its images are served by this service under
/// "<baseUrl>/dev-images/".
[[nodiscard]] Json demoUiBlock(const QString& baseUrl);

}  // namespace hv::dev
