#pragma once

#include <QString>

#include <exception>

namespace hv {

/// The text of a caught failure for a log line: what() of a standard exception,
/// "unknown error" for anything else.
[[nodiscard]] inline QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace hv
