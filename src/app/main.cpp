#include "app/app_startup.h"
#include "app/startup_sequence.h"
#include "app/startup_trace.h"
#include "chat/ui/composer_extras.h"
#include "config/env.h"
#include "core/error_text.h"
#include "core/log.h"
#include "platform/caret_blink.h"
#include "platform/clock.h"
#include "platform/preferences.h"
#include "platform/system_color_scheme.h"
#include "theme/app_fonts.h"

#include <QApplication>

namespace {

// The steps without a failure handler of their own are not expected to fail; should one
// do so, the line says why the window stays empty.
QCoro::Task<void> runStartup(hv::StartupSteps steps) {
  try {
    co_await hv::runStartupSequence(std::move(steps));
  } catch (...) {
    hv::hvLog("main") << "Start-up stopped: " << hv::errorText(std::current_exception());
  }
}

}  // namespace

int main(int argc, char** argv) {
  hv::StartupTrace::begin();
  // Binding to the platform comes before any other platform call.
  QApplication app(argc, argv);
  // Each line names its component in its text ("[ChatCubit] ..."); the category Qt would
  // put in front of it says the same again. QT_MESSAGE_PATTERN still wins when set.
  qSetMessagePattern(QStringLiteral("%{message}"));
  QApplication::setApplicationName(QStringLiteral("Halvenor"));
  QApplication::setOrganizationName(QStringLiteral("halvenor"));
  QApplication::setApplicationVersion(hv::AppConfig::displayVersion());
  hv::hvLog("main") << "Halvenor " << hv::AppConfig::displayVersion() << " against " << hv::Env::baseUrl();

  // The platform's palette is the fallback of "system" mode: note it before the theme
  // replaces it.
  hv::SystemColorScheme::notePlatformPalette(QApplication::palette());
  // Registered on a worker while start-up goes on; the window waits for them before its
  // first layout.
  hv::AppFonts::startLoading();
  // Carets hold still while nobody types, so an idle window stays asleep.
  hv::CaretBlink caretBlink(&app, hv::Clock::system());
  // Every composer gets the provider and model pickers and the microphone.
  hv::installComposerPickers({.preferences = &hv::PreferencesStore::instance()});

  hv::StartupServices services = hv::StartupServices::process();
  hv::AppStartup startup(std::move(services));
  // Start-up runs on the event loop; its services keep running after it ends.
  runStartup(startup.steps());
  return QApplication::exec();
}
