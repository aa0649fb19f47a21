// Stores a session of the development service's user in the secure store, as a previous
// sign-in leaves it, so the start-up benchmark's runs open at home. Run inside the
// benchmark's own D-Bus session and keyring.
#include "auth/desktop_session_store.h"
#include "core/error_text.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<void> store(int* result) {
  try {
    co_await hv::DesktopSessionStore::save(hv::StoredSession{.displayName = QStringLiteral("Dev User"),
                                                             .email = QStringLiteral("dev@halvenor.invalid"),
                                                             .photoUrl = {},
                                                             .refreshToken = QStringLiteral("dev-refresh-token"),
                                                             .uid = QStringLiteral("dev-user")});
    *result = 0;
  } catch (...) {
    std::fprintf(stderr, "could not store the session: %s\n", qPrintable(hv::errorText(std::current_exception())));
  }
  QCoreApplication::quit();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int result = 1;
  QTimer::singleShot(0, &app, [&result] { store(&result); });
  QCoreApplication::exec();
  return result;
}
