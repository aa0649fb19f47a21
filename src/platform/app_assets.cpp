#include "platform/app_assets.h"

#include <QCoreApplication>

namespace hv::AppAssets {

namespace {
QString& overrideRoot() {
  static QString root;
  return root;
}
}  // namespace

QString root() {
  if (!overrideRoot().isEmpty()) return overrideRoot();
  return QCoreApplication::applicationDirPath();
}

QString path(const QString& relative) { return root() + QLatin1Char('/') + relative; }

void setRootForTesting(const QString& folder) { overrideRoot() = folder; }

}  // namespace hv::AppAssets
