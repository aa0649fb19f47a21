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
    store() = {};
    previous_ = qInstallMessageHandler(&LogCapture::handle);
    previousHandler() = previous_;
  }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const QStringList& all() const { return store(); }
  [[nodiscard]] QStringList lines() const { return store(); }
  [[nodiscard]] bool contains(const QString& text) const { return count(text) > 0; }
  /// How many lines contain `text`.
  [[nodiscard]] int count(const QString& text) const {
    int n = 0;
    for (const auto& l : store())
      if (l.contains(text)) ++n;
    return n;
  }
  void clear() { store().clear(); }

 private:
  static QStringList& store() {
    static QStringList l;
    return l;
  }
  static QtMessageHandler& previousHandler() {
    static QtMessageHandler h = nullptr;
    return h;
  }
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    store().append(message);
    if (previousHandler()) previousHandler()(type, context, message);
  }

  QtMessageHandler previous_ = nullptr;
};

}  // namespace hv::test
