#include "fixtures.h"

#include <QDir>
#include <QFile>

namespace hv::test {

QStringList streamTokens(const QString& text) {
  QStringList out;
  QString current;
  for (QChar c : text) {
    if ((c == u' ' || c == u'\n') && !current.isEmpty()) {
      out << current;
      current.clear();
    }
    current += c;
    if (c == u'\n') {
      out << current;
      current.clear();
    }
  }
  if (!current.isEmpty()) out << current;
  return out;
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : name_(name) {
  if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
  qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
  if (previous_)
    qputenv(name_.constData(), *previous_);
  else
    qunsetenv(name_.constData());
}

namespace {
QByteArray sub(const QTemporaryDir& d, const char* rel) {
  const QString p = d.path() + QLatin1Char('/') + QLatin1String(rel);
  QDir().mkpath(p);
  return QFile::encodeName(p);
}
}  // namespace

TempHome::TempHome()
    : home_("HOME", QFile::encodeName(dir_.path())),
      config_("XDG_CONFIG_HOME", sub(dir_, ".config")),
      data_("XDG_DATA_HOME", sub(dir_, ".local/share")),
      cache_("XDG_CACHE_HOME", sub(dir_, ".cache")) {}

FakeExecutables::FakeExecutables() { path_.emplace("PATH", QFile::encodeName(dir_.path()) + ':' + qgetenv("PATH")); }

QString FakeExecutables::add(const QString& name, const QByteArray& body) {
  const QString path = dir_.path() + QLatin1Char('/') + name;
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    f.write("#!/bin/sh\n" + body);
    f.close();
  }
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
  return path;
}

}  // namespace hv::test
