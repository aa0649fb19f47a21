#include "services/mermaid/devtools_browser.h"

#include "core/error_text.h"
#include "core/pipe_write.h"
#include "services/mermaid/deferred.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <deque>
#include <map>

namespace hv {

namespace {

/// Commands answer quickly; a browser that stops answering is treated as lost.
constexpr int kCommandTimeoutMs = 30000;
/// Time a browser gets to end after "Browser.close" before it is killed.
constexpr int kCloseGraceMs = 1500;
/// The largest message read from the browser (a screenshot of 6000 by 6000 pixels in
/// Base64 stays far below).
constexpr qsizetype kMaxMessageBytes = 512 * 1024 * 1024;
/// Messages at least this long are read from their JSON off the UI thread (see readSome).
constexpr qsizetype kReadAsideBytes = 64 * 1024;

QString scriptText(const QJsonObject& exceptionDetails) {
  const QJsonObject exception = exceptionDetails.value(QLatin1String("exception")).toObject();
  QString text = exception.value(QLatin1String("description")).toString();
  if (text.isEmpty()) text = exceptionDetails.value(QLatin1String("text")).toString();
  return text.isEmpty() ? QStringLiteral("Script failed") : text.section(QLatin1Char('\n'), 0, 0);
}

/// The connection: NUL-separated JSON messages over two pipes.
class Connection : public QObject {
 public:
  Connection(int readFd, int writeFd) : readFd_(readFd), writeFd_(writeFd) {
    ::fcntl(readFd_, F_SETFL, ::fcntl(readFd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(writeFd_, F_SETFL, ::fcntl(writeFd_, F_GETFL) | O_NONBLOCK);
    reader_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(writeFd_, QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    connect(reader_, &QSocketNotifier::activated, this, [this] { readSome(); });
    connect(writer_, &QSocketNotifier::activated, this, [this] { writeSome(); });
  }
  ~Connection() override { drop(QStringLiteral("Browser connection closed")); }

  [[nodiscard]] bool isOpen() const { return open_; }

  /// Sends a command and returns its "result" object.
  QCoro::Task<QJsonObject> send(QString method, QJsonObject params, QString sessionId) {
    if (!open_) throw std::runtime_error("Browser connection closed");
    const int id = ++lastId_;
    QJsonObject message{{QStringLiteral("id"), id}, {QStringLiteral("method"), method}};
    if (!params.isEmpty()) message.insert(QStringLiteral("params"), params);
    if (!sessionId.isEmpty()) message.insert(QStringLiteral("sessionId"), sessionId);
    Deferred<QJsonObject> reply;
    pending_[id] = reply;
    outbox_ += QJsonDocument(message).toJson(QJsonDocument::Compact);
    outbox_ += '\0';
    writeSome();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id, method] {
      if (auto it = pending_.find(id); it != pending_.end()) {
        it->second.reject(std::make_exception_ptr(BrowserTimeoutError(
            QStringLiteral("%1 timed out after %2 ms").arg(method).arg(kCommandTimeoutMs).toStdString())));
        pending_.erase(it);
      }
    });
    timer->start(kCommandTimeoutMs);
    QPointer<QTimer> guard(timer);
    try {
      QJsonObject result = co_await reply;
      if (guard) guard->deleteLater();
      co_return result;
    } catch (...) {
      if (guard) guard->deleteLater();
      throw;
    }
  }

  std::function<void(const QString& method, const QJsonObject& params, const QString& sessionId)> onEvent;
  std::function<void()> onClosed;

  /// The browser exited: what it wrote before it did (still in the pipe, or being read on
  /// the reader's thread) is handled first, then the connection ends. Dropped at once, a
  /// last reply the browser sent just before it ended was lost now and then.
  void exited(const QString& why) {
    if (!open_) return;
    readSome();  // its end, when the pipe is at it, hands on what came and drops
    if (!open_) return;
    if (!aside_.empty()) {
      readerPool()->waitForDone();
      dispatchReadAside();
    }
    drop(why);
  }

  /// Fails every command in flight and stops reading.
  void drop(const QString& why) {
    if (!open_) return;
    open_ = false;
    reader_->setEnabled(false);
    writer_->setEnabled(false);
    ::close(readFd_);
    ::close(writeFd_);
    auto pending = std::exchange(pending_, {});
    for (auto& [id, reply] : pending) reply.reject(std::make_exception_ptr(std::runtime_error(why.toStdString())));
    if (onClosed) onClosed();
  }

 private:
  void writeSome() {
    while (open_ && !outbox_.isEmpty()) {
      // A browser that died (or was killed) between two renders fails the write with
      // EPIPE and the connection is dropped like any other.
      const ssize_t n = writeWithoutSigpipe(writeFd_, outbox_.constData(), size_t(outbox_.size()));
      if (n > 0) {
        outbox_.remove(0, n);
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n < 0 && errno == EINTR) continue;
      drop(QStringLiteral("Browser connection closed"));
      return;
    }
    if (open_) writer_->setEnabled(!outbox_.isEmpty());
  }

  void readSome() {
    char chunk[65536];
    bool ended = false;
    for (;;) {
      const ssize_t n = ::read(readFd_, chunk, sizeof chunk);
      if (n > 0) {
        inbox_.append(chunk, n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ended = true;
      break;
    }
    qsizetype end;
    while (open_ && (end = inbox_.indexOf('\0')) >= 0) {
      QByteArray raw = inbox_.left(end);
      inbox_.remove(0, end + 1);
      // A long message is read on a thread of its own (a batch of formulas answers with a
      // megabyte or more, which held the UI thread for 8-18 ms); the ones after it wait
      // for it, so that every message is handled in the order it came.
      if (raw.size() >= kReadAsideBytes || !aside_.empty())
        readAside(std::move(raw));
      else
        dispatch(parseMessage(raw));
    }
    if (ended) {
      // The messages that came before the end are handled first: the last reply and the end
      // can come in one read.
      if (!aside_.empty()) {
        readerPool()->waitForDone();
        dispatchReadAside();
      }
      drop(QStringLiteral("Browser connection closed"));
      return;
    }
    if (inbox_.size() > kMaxMessageBytes) drop(QStringLiteral("Browser message too large"));
  }

  struct Parsed {
    QJsonObject message;
    QString error;  ///< why it could not be read; empty when it was
  };
  struct AsideMessage {
    std::atomic<bool> done{false};
    Parsed parsed;  ///< set on the reader's thread before done
  };

  static Parsed parseMessage(const QByteArray& raw) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(raw, &parseError);
    if (!doc.isObject()) return {{}, parseError.errorString()};
    return {doc.object(), {}};
  }

  void readAside(QByteArray raw) {
    auto message = std::make_shared<AsideMessage>();
    aside_.push_back(message);
    // Its end is told through the application object, which outlives every connection; a
    // connection gone by then is not called.
    readerPool()->start([message, raw = std::move(raw), alive = std::weak_ptr<char>(alive_), self = this] {
      message->parsed = parseMessage(raw);
      message->done.store(true, std::memory_order_release);
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [alive, self] {
            if (alive.lock()) self->dispatchReadAside();
          },
          Qt::QueuedConnection);
    });
  }

  /// Handles the messages read aside that are ready, in order, up to the first still being
  /// read.
  void dispatchReadAside() {
    while (open_ && !aside_.empty() && aside_.front()->done.load(std::memory_order_acquire)) {
      const Parsed parsed = std::move(aside_.front()->parsed);
      aside_.pop_front();
      dispatch(parsed);
    }
  }

  /// One thread, so that messages read aside are read in turn.
  static QThreadPool* readerPool() {
    static QThreadPool* pool = [] {
      auto* p = new QThreadPool;
      p->setMaxThreadCount(1);
      p->setExpiryTimeout(-1);
      return p;
    }();
    return pool;
  }

  void dispatch(const Parsed& parsed) {
    if (!parsed.error.isEmpty()) {
      qDebug().noquote() << "LinuxMermaidBackend: unreadable DevTools message:" << parsed.error;
      return;
    }
    const QJsonObject& message = parsed.message;
    if (message.contains(QLatin1String("id"))) {
      const auto it = pending_.find(message.value(QLatin1String("id")).toInt());
      if (it == pending_.end()) return;
      Deferred<QJsonObject> reply = it->second;
      pending_.erase(it);
      if (message.contains(QLatin1String("error"))) {
        const QString text =
            message.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString();
        reply.reject(std::make_exception_ptr(std::runtime_error(("DevTools: " + text).toStdString())));
      } else {
        reply.resolve(message.value(QLatin1String("result")).toObject());
      }
      return;
    }
    if (onEvent) {
      onEvent(message.value(QLatin1String("method")).toString(), message.value(QLatin1String("params")).toObject(),
              message.value(QLatin1String("sessionId")).toString());
    }
  }

  int readFd_;
  int writeFd_;
  bool open_ = true;
  int lastId_ = 0;
  QSocketNotifier* reader_;
  QSocketNotifier* writer_;
  QByteArray outbox_;
  QByteArray inbox_;
  std::deque<std::shared_ptr<AsideMessage>> aside_;         ///< messages read aside, in the order they came
  std::shared_ptr<char> alive_ = std::make_shared<char>();  ///< gone with the connection
  std::map<int, Deferred<QJsonObject>> pending_;
};

class DevToolsBrowser;

class DevToolsPage final : public BrowserPage {
 public:
  DevToolsPage(std::shared_ptr<Connection> connection, QString targetId, QString sessionId)
      : connection_(std::move(connection)), targetId_(std::move(targetId)), sessionId_(std::move(sessionId)) {}

  [[nodiscard]] bool isClosed() const override { return closed_ || !connection_->isOpen(); }
  void markClosed() { closed_ = true; }
  [[nodiscard]] const QString& targetId() const { return targetId_; }
  [[nodiscard]] const QString& sessionId() const { return sessionId_; }

  QCoro::Task<void> setContent(QString html) override {
    const QJsonObject tree = co_await command(QStringLiteral("Page.getFrameTree"), QJsonObject());
    const QString frameId = tree.value(QLatin1String("frameTree"))
                                .toObject()
                                .value(QLatin1String("frame"))
                                .toObject()
                                .value(QLatin1String("id"))
                                .toString();
    QJsonObject params;
    params.insert(QStringLiteral("frameId"), frameId);
    params.insert(QStringLiteral("html"), html);
    co_await command(QStringLiteral("Page.setDocumentContent"), params);
    // The document is written in one piece; its load event follows once it is parsed.
    co_await evaluate(
        QStringLiteral("() => new Promise(r => document.readyState === 'complete' ? r(true)"
                       " : window.addEventListener('load', () => r(true), {once: true}))"));
  }

  QCoro::Task<QJsonValue> evaluate(QString function) override {
    QJsonObject params;
    params.insert(QStringLiteral("expression"), QStringLiteral("(") + function + QStringLiteral(")()"));
    params.insert(QStringLiteral("returnByValue"), true);
    params.insert(QStringLiteral("awaitPromise"), true);
    const QJsonObject reply = co_await command(QStringLiteral("Runtime.evaluate"), params);
    if (reply.contains(QLatin1String("exceptionDetails"))) {
      const QString text = scriptText(reply.value(QLatin1String("exceptionDetails")).toObject());
      if (text.contains(QLatin1String("__hvWaitTimeout"))) throw BrowserTimeoutError(text.toStdString());
      throw std::runtime_error(text.toStdString());
    }
    co_return reply.value(QLatin1String("result")).toObject().value(QLatin1String("value"));
  }

  QCoro::Task<void> waitForFunction(QString expression, int timeoutMs) override {
    const QString poll = QStringLiteral(
                             "() => new Promise((resolve, reject) => {"
                             " const start = performance.now();"
                             " const tick = () => {"
                             "  let ok = false; try { ok = !!(%1); } catch (e) {}"
                             "  if (ok) resolve(true);"
                             "  else if (performance.now() - start > %2)"
                             "   reject(new Error('__hvWaitTimeout: waiting failed: %2 ms exceeded'));"
                             "  else requestAnimationFrame(tick);"
                             " };"
                             " tick();"
                             "})")
                             .arg(expression)
                             .arg(timeoutMs);
    co_await evaluate(poll);
  }

  QCoro::Task<void> setViewport(int width, int height, double deviceScaleFactor) override {
    QJsonObject params;
    params.insert(QStringLiteral("width"), width);
    params.insert(QStringLiteral("height"), height);
    params.insert(QStringLiteral("deviceScaleFactor"), deviceScaleFactor);
    params.insert(QStringLiteral("mobile"), false);
    co_await command(QStringLiteral("Emulation.setDeviceMetricsOverride"), params);
  }

  QCoro::Task<QByteArray> screenshot(QRectF clip, bool omitBackground) override {
    if (omitBackground) {
      QJsonObject color{
          {QStringLiteral("r"), 0}, {QStringLiteral("g"), 0}, {QStringLiteral("b"), 0}, {QStringLiteral("a"), 0}};
      QJsonObject params;
      params.insert(QStringLiteral("color"), color);
      co_await command(QStringLiteral("Emulation.setDefaultBackgroundColorOverride"), params);
    }
    QJsonObject area;
    area.insert(QStringLiteral("x"), clip.x());
    area.insert(QStringLiteral("y"), clip.y());
    area.insert(QStringLiteral("width"), std::max(0.0, clip.width()));
    area.insert(QStringLiteral("height"), std::max(0.0, clip.height()));
    area.insert(QStringLiteral("scale"), 1);
    QJsonObject params;
    params.insert(QStringLiteral("format"), QStringLiteral("png"));
    params.insert(QStringLiteral("clip"), area);
    params.insert(QStringLiteral("fromSurface"), true);
    const QJsonObject shot = co_await command(QStringLiteral("Page.captureScreenshot"), params);
    if (omitBackground) co_await command(QStringLiteral("Emulation.setDefaultBackgroundColorOverride"), QJsonObject());
    co_return QByteArray::fromBase64(shot.value(QLatin1String("data")).toString().toLatin1());
  }

 private:
  QCoro::Task<QJsonObject> command(QString method, QJsonObject params) {
    if (isClosed()) throw std::runtime_error("Page closed");
    std::shared_ptr<Connection> connection = connection_;
    co_return co_await connection->send(std::move(method), std::move(params), sessionId_);
  }

  std::shared_ptr<Connection> connection_;
  QString targetId_;
  QString sessionId_;
  bool closed_ = false;
};

class DevToolsBrowser final : public HeadlessBrowser {
 public:
  DevToolsBrowser(std::unique_ptr<QProcess> process, std::shared_ptr<Connection> connection, BrowserLaunch launch)
      : process_(std::move(process)), connection_(std::move(connection)), launch_(std::move(launch)) {
    connection_->onEvent = [this](const QString& method, const QJsonObject& params, const QString&) {
      if (method == QLatin1String("Target.detachedFromTarget") || method == QLatin1String("Target.targetDestroyed")) {
        const QString target = params.value(QLatin1String("targetId")).toString();
        const QString session = params.value(QLatin1String("sessionId")).toString();
        for (auto& page : pages_) {
          if ((!target.isEmpty() && page->targetId() == target) || (!session.isEmpty() && page->sessionId() == session))
            page->markClosed();
        }
      }
    };
    // A browser that dies takes its pipes with it; the connection notices on its own, the
    // exit only makes it prompt.
    QObject::connect(process_.get(), &QProcess::finished, connection_.get(),
                     [c = connection_.get()] { c->exited(QStringLiteral("Browser exited")); });
  }
  ~DevToolsBrowser() override {
    connection_->onEvent = nullptr;
    if (process_->state() != QProcess::NotRunning) {
      process_->kill();
      process_->waitForFinished(500);
    }
  }

  [[nodiscard]] bool isConnected() const override {
    return connection_->isOpen() && process_->state() == QProcess::Running;
  }

  QCoro::Task<std::shared_ptr<BrowserPage>> newPage(bool inBackground) override {
    std::shared_ptr<Connection> connection = connection_;
    QJsonObject create;
    create.insert(QStringLiteral("url"), QStringLiteral("about:blank"));
    if (inBackground) create.insert(QStringLiteral("background"), true);
    const QJsonObject created = co_await connection->send(QStringLiteral("Target.createTarget"), create, QString());
    const QString targetId = created.value(QLatin1String("targetId")).toString();
    QJsonObject attach;
    attach.insert(QStringLiteral("targetId"), targetId);
    attach.insert(QStringLiteral("flatten"), true);
    const QJsonObject attached = co_await connection->send(QStringLiteral("Target.attachToTarget"), attach, QString());
    const QString sessionId = attached.value(QLatin1String("sessionId")).toString();
    auto page = std::make_shared<DevToolsPage>(connection, targetId, sessionId);
    co_await connection->send(QStringLiteral("Page.enable"), QJsonObject(), sessionId);
    pages_.push_back(page);
    co_await page->setViewport(launch_.viewportWidth, launch_.viewportHeight, launch_.deviceScaleFactor);
    co_return page;
  }

  QCoro::Task<void> close() override {
    std::shared_ptr<Connection> connection = connection_;
    QPointer<QProcess> process(process_.get());
    try {
      if (connection->isOpen()) (void)connection->send(QStringLiteral("Browser.close"), QJsonObject(), QString());
    } catch (...) {
    }
    if (process && process->state() != QProcess::NotRunning) {
      Deferred<bool> ended;
      auto finished = QObject::connect(process, &QProcess::finished, [ended]() mutable { ended.resolve(true); });
      QTimer::singleShot(kCloseGraceMs, process, [ended]() mutable { ended.resolve(false); });
      const bool clean = co_await ended;
      QObject::disconnect(finished);
      if (!clean && process) {
        process->kill();
        process->waitForFinished(500);
      }
    }
    connection->drop(QStringLiteral("Browser closed"));
  }

 private:
  std::unique_ptr<QProcess> process_;
  std::shared_ptr<Connection> connection_;
  BrowserLaunch launch_;
  std::vector<std::shared_ptr<DevToolsPage>> pages_;
};

}  // namespace

QCoro::Task<std::shared_ptr<HeadlessBrowser>> launchDevToolsBrowser(BrowserLaunch launch) {
  int toChild[2];
  int fromChild[2];
  if (::pipe2(toChild, O_CLOEXEC) != 0) throw std::runtime_error("Could not create the DevTools pipe");
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ::close(toChild[0]);
    ::close(toChild[1]);
    throw std::runtime_error("Could not create the DevTools pipe");
  }
  const int childIn = toChild[0];
  const int childOut = fromChild[1];

  QStringList args{QStringLiteral("--headless"), QStringLiteral("--remote-debugging-pipe"),
                   QStringLiteral("--user-data-dir=") + launch.userDataDir};
  if (::geteuid() == 0) {
    qDebug().noquote() << "LinuxMermaidBackend: running as root, starting the browser without its sandbox";
    args << QStringLiteral("--no-sandbox");
  }
  // A page created over the protocol counts as a background tab; unthrottled, its
  // animation frames (which the waits poll on) and timers run at full speed.
  args << QStringLiteral("--disable-background-timer-throttling") << QStringLiteral("--disable-renderer-backgrounding")
       << QStringLiteral("--disable-backgrounding-occluded-windows");
  args << launch.arguments;
  args << QStringLiteral("--window-size=%1,%2").arg(launch.viewportWidth).arg(launch.viewportHeight)
       << QStringLiteral("about:blank");

  auto process = std::make_unique<QProcess>();
  process->setProgram(launch.executable);
  process->setArguments(args);
  process->setStandardInputFile(QProcess::nullDevice());
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  process->setChildProcessModifier([childIn, childOut] {
    // Moved out of the way first, so that neither lands on the other's target number.
    const int in = ::fcntl(childIn, F_DUPFD_CLOEXEC, 10);
    const int out = ::fcntl(childOut, F_DUPFD_CLOEXEC, 10);
    ::dup2(in, 3);
    ::dup2(out, 4);
  });
  process->start();
  const bool started = process->waitForStarted(10000);
  ::close(childIn);
  ::close(childOut);
  if (!started) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    throw std::runtime_error(("Browser did not start: " + process->errorString()).toStdString());
  }
  auto connection = std::make_shared<Connection>(fromChild[0], toChild[1]);
  auto browser = std::make_shared<DevToolsBrowser>(std::move(process), connection, launch);
  // The first answer proves the pipe works.
  co_await connection->send(QStringLiteral("Browser.getVersion"), QJsonObject(), QString());
  co_return browser;
}

}  // namespace hv
