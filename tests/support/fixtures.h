#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace hv::test {

/// Cuts a text the way a model streams it: words with their leading space, line breaks
/// on their own.
[[nodiscard]] QStringList streamTokens(const QString& text);

/// Sets an environment variable for the life of this object, then restores it.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QByteArray& value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  QByteArray name_;
  std::optional<QByteArray> previous_;
};

/// A temporary HOME with its own XDG config, data, cache and runtime-free folders.
/// Everything the app writes under the user's folders lands in it and is removed after.
class TempHome {
 public:
  TempHome();
  [[nodiscard]] QString path() const { return dir_.path(); }
  [[nodiscard]] QString configHome() const { return dir_.path() + QStringLiteral("/.config"); }
  [[nodiscard]] QString dataHome() const { return dir_.path() + QStringLiteral("/.local/share"); }
  [[nodiscard]] QString cacheHome() const { return dir_.path() + QStringLiteral("/.cache"); }

 private:
  QTemporaryDir dir_;
  ScopedEnv home_, config_, data_, cache_;
};

/// A folder of fake executables put first on PATH for the life of this object.
class FakeExecutables {
 public:
  FakeExecutables();
  /// Writes an executable `name` (a shell script with `body` after "#!/bin/sh").
  QString add(const QString& name, const QByteArray& body);
  [[nodiscard]] QString dir() const { return dir_.path(); }

 private:
  QTemporaryDir dir_;
  std::optional<ScopedEnv> path_;
};

}  // namespace hv::test
