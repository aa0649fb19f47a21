#include "dev_service_process.h"

#include "build_dir.h"

#include <QProcessEnvironment>

namespace hv::test {

namespace {
// The first start of a freshly built service can be slow on a loaded machine; the wait
// ends as soon as it speaks.
constexpr int kStartWaitMs = 30000;
}  // namespace

DevServiceProcess::~DevServiceProcess() {
  process_.kill();
  process_.waitForFinished();
}

bool DevServiceProcess::start(const QList<QPair<QString, QString>>& environment) {
  process_.setProgram(devServiceExecutable());
  process_.setArguments({QStringLiteral("--port"), QStringLiteral("0")});
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : environment) env.insert(name, value);
  process_.setProcessEnvironment(env);
  process_.start();
  if (!process_.waitForStarted()) {
    failure_ = QStringLiteral("the development service did not start: ") + process_.errorString();
    return false;
  }
  if (!process_.waitForReadyRead(kStartWaitMs)) {
    failure_ = QStringLiteral("the development service said nothing");
    return false;
  }
  const QString line = QString::fromUtf8(process_.readLine()).trimmed();
  if (!line.contains(QLatin1String("listening on "))) {
    failure_ = QStringLiteral("the development service said: ") + line;
    return false;
  }
  baseUrl_ = line.section(QLatin1Char(' '), -1);
  return true;
}

}  // namespace hv::test
