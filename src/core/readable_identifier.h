#pragma once

#include <QString>

namespace hv {

/// A wire value shown where no label is given for it, in a form people read: underscores
/// and hyphens become spaces, an all-capitals value is lowered, and the first letter is
/// capitalised ("execution_failed" → "Execution failed", "PLATFORM_SERVICE" → "Platform
/// service"). Values with lower-case letters keep their case after the first letter.
[[nodiscard]] QString readableIdentifier(const QString& value);

}  // namespace hv
