#pragma once

#include <QString>
#include <QStringList>

namespace hv::test {

/// Collects the process's log lines while it lives (and still prints them).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] QStringList lines() const;
  /// Lines containing `text`.
  [[nodiscard]] int count(const QString& text) const;
  void clear();
};

}  // namespace hv::test
