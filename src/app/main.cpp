#include "app/shell_window.h"
#include "config/env.h"
#include "core/log.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Halvenor"));
  QApplication::setOrganizationName(QStringLiteral("halvenor"));
  QApplication::setApplicationVersion(hv::AppConfig::displayVersion());

  hv::hvLog("main") << "Halvenor " << hv::AppConfig::displayVersion() << " against " << hv::Env::baseUrl();

  hv::ShellWindow window;
  auto* placeholder = new QWidget;
  auto* layout = new QVBoxLayout(placeholder);
  auto* title = new QLabel(QStringLiteral("Halvenor"), placeholder);
  QFont f = title->font();
  f.setPointSizeF(f.pointSizeF() * 2.4);
  f.setWeight(QFont::DemiBold);
  title->setFont(f);
  title->setAlignment(Qt::AlignCenter);
  auto* sub = new QLabel(QStringLiteral("Your AI workspace is getting ready."), placeholder);
  sub->setAlignment(Qt::AlignCenter);
  layout->addStretch(1);
  layout->addWidget(title);
  layout->addWidget(sub);
  layout->addStretch(1);
  window.setContent(placeholder);
  window.show();
  window.raise();
  window.activateWindow();
  return app.exec();
}
