// Writing to a pipe whose reader is gone fails with EPIPE instead of ending the process,
// leaves no broken-pipe signal pending, and a pipe with a reader takes the bytes.
#include "core/pipe_write.h"

#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "test_main.h"

class PipeWriteTest : public QObject {
  Q_OBJECT
 private slots:
  void aPipeWithoutReaderFailsWithEpipe() {
    // The signal at its default, as in the app: a plain write() here would end the test.
    struct sigaction old {};
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, &old);
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    ::close(fds[0]);
    errno = 0;
    QCOMPARE(hv::writeWithoutSigpipe(fds[1], "x", 1), ssize_t(-1));
    QCOMPARE(errno, EPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    QVERIFY(!sigismember(&pending, SIGPIPE));
    ::close(fds[1]);
    sigaction(SIGPIPE, &old, nullptr);
  }

  void aPipeWithAReaderTakesTheBytes() {
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    QCOMPARE(hv::writeWithoutSigpipe(fds[1], "hello", 5), ssize_t(5));
    char buffer[8] = {};
    QCOMPARE(::read(fds[0], buffer, sizeof buffer), ssize_t(5));
    QCOMPARE(QByteArray(buffer, 5), QByteArray("hello"));
    ::close(fds[0]);
    ::close(fds[1]);
  }
};

HV_TEST_MAIN(PipeWriteTest)
#include "test_pipe_write.moc"
