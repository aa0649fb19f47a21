#pragma once

#include "build_dir.h"

#include <QDir>
#include <QString>
#include <QTest>
#include <QWidget>

namespace hv::test {

/// The two rows of a render test that looks at a widget in both brightnesses: a bool
/// column "dark", rows "light" and "dark".
inline void addLightAndDarkRows() {
  QTest::addColumn<bool>("dark");
  QTest::newRow("light") << false;
  QTest::newRow("dark") << true;
}

/// Saves a grab of `widget` as build/<folder>/<name>.png for people to look at.
inline bool saveRender(QWidget* widget, const QString& folder, const QString& name) {
  const QString dir = buildDir() + QLatin1Char('/') + folder;
  QDir().mkpath(dir);
  return widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace hv::test
