// A bare Qt window, the floor under the app's start-up: the same trace lines as the app
// ("window shown", "home shown" and "home painted" at its first paint), so bench/startup.sh measures both
// in the same run, idle wake-ups included.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace {

qint64 startMs() {
  bool ok = false;
  const qint64 ns = qEnvironmentVariable("HV_STARTUP_T0_NS").toLongLong(&ok);
  return ok && ns > 0 ? ns / 1'000'000 : QDateTime::currentMSecsSinceEpoch();
}

class FirstPaint : public QObject {
 public:
  explicit FirstPaint(qint64 t0) : t0_(t0) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!seen_ && event->type() == QEvent::Paint) {
      seen_ = true;
      const qint64 ms = QDateTime::currentMSecsSinceEpoch() - t0_;
      std::fprintf(stderr,
                   "[Startup] window shown after %lld ms\n[Startup] home shown after %lld ms\n"
                   "[Startup] home painted after %lld ms\n",
                   static_cast<long long>(ms), static_cast<long long>(ms), static_cast<long long>(ms));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  qint64 t0_;
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const qint64 t0 = startMs();
  QApplication app(argc, argv);
  QWidget window;
  window.resize(1280, 800);
  FirstPaint trace(t0);
  window.installEventFilter(&trace);
  window.show();
  return QApplication::exec();
}
