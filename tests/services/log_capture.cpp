#include "log_capture.h"

#include <QtGlobal>

namespace hv::test {

namespace {
QStringList g_lines;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  g_lines << message;
  if (g_previous) g_previous(type, context, message);
}
}  // namespace

LogCapture::LogCapture() {
  g_lines.clear();
  g_previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(g_previous);
  g_previous = nullptr;
}

QStringList LogCapture::lines() const { return g_lines; }

int LogCapture::count(const QString& text) const {
  int n = 0;
  for (const auto& l : g_lines)
    if (l.contains(text)) ++n;
  return n;
}

void LogCapture::clear() { g_lines.clear(); }

}  // namespace hv::test
