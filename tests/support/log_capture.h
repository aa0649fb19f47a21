#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace hv::test {

/// Collects every Qt log line written while it lives (and still prints them), so a
/// test can check what was logged, and what never is: tokens, keys, passwords.
class LogCapture {
 public:
  LogCapture() {
    lines() = {};
    previous_ = qInstallMessageHandler(&LogCapture::handle);
    previousHandler() = previous_;
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const QStringList& all() const { return lines(); }
  [[nodiscard]] bool contains(const QString& text) const {
    for (const auto& l : lines())
      if (l.contains(text)) return true;
    return false;
  }
  void clear() { lines().clear(); }

 private:
  static QStringList& lines() {
    static QStringList l;
    return l;
  }
  static QtMessageHandler& previousHandler() {
    static QtMessageHandler h = nullptr;
    return h;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    lines().append(message);
    if (previousHandler()) previousHandler()(type, context, message);
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace hv::test
