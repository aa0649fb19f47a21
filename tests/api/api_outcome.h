#pragma once

// Runs one backend operation and describes how it ended, so that tables can compare
// operation x answer -> result or error kind and message in one column:
//   "value:<text>"        it returned (the text describes the value)
//   "api:<message>|<n>"   it threw ApiException with that message and status
//   "plain:<message>"     it threw another error with that text

#include "api/api_exception.h"
#include "async_test.h"

#include <QString>

#include <functional>

namespace hv::test {

inline QString outcomeOf(const std::function<QString()>& run) {
  try {
    return QStringLiteral("value:") + run();
  } catch (const ApiException& e) {
    return QStringLiteral("api:%1|%2").arg(e.message()).arg(e.status());
  } catch (const std::exception& e) {
    return QStringLiteral("plain:") + QString::fromUtf8(e.what());
  }
}

/// `expected` may end in "*" to compare only what comes before it.
inline bool outcomeMatches(const QString& actual, const QString& expected) {
  if (expected.endsWith(QLatin1Char('*'))) return actual.startsWith(expected.chopped(1));
  return actual == expected;
}

}  // namespace hv::test
