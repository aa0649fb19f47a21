#include "auth/desktop_session_store.h"

#include "platform/secure_store.h"

namespace hv::DesktopSessionStore {

namespace {
QString key(const char* name) { return QString::fromLatin1(name); }
}  // namespace

QCoro::Task<void> save(StoredSession session) {
  SecureStore& store = SecureStore::instance();
  co_await store.write(key(kRefreshTokenKey), session.refreshToken);
  co_await store.write(key(kUidKey), session.uid);
  if (session.email) co_await store.write(key(kEmailKey), *session.email);
  if (session.displayName) co_await store.write(key(kDisplayNameKey), *session.displayName);
  if (session.photoUrl) co_await store.write(key(kPhotoUrlKey), *session.photoUrl);
}

QCoro::Task<void> saveChanges(StoredSession session, StoredSession stored) {
  SecureStore& store = SecureStore::instance();
  if (session.refreshToken != stored.refreshToken) co_await store.write(key(kRefreshTokenKey), session.refreshToken);
  if (session.uid != stored.uid) co_await store.write(key(kUidKey), session.uid);
  if (session.email && session.email != stored.email) co_await store.write(key(kEmailKey), *session.email);
  if (session.displayName && session.displayName != stored.displayName)
    co_await store.write(key(kDisplayNameKey), *session.displayName);
  if (session.photoUrl && session.photoUrl != stored.photoUrl)
    co_await store.write(key(kPhotoUrlKey), *session.photoUrl);
}

QCoro::Task<std::optional<QString>> readRefreshToken() {
  co_return co_await SecureStore::instance().read(key(kRefreshTokenKey));
}

QCoro::Task<StoredUserFields> readUserFields() {
  SecureStore& store = SecureStore::instance();
  // Tasks start at once; awaiting them afterwards lets the four reads overlap.
  auto uid = store.read(key(kUidKey));
  auto email = store.read(key(kEmailKey));
  auto displayName = store.read(key(kDisplayNameKey));
  auto photoUrl = store.read(key(kPhotoUrlKey));
  StoredUserFields fields;
  fields.uid = co_await std::move(uid);
  fields.email = co_await std::move(email);
  fields.displayName = co_await std::move(displayName);
  fields.photoUrl = co_await std::move(photoUrl);
  co_return fields;
}

QCoro::Task<void> clear() {
  SecureStore& store = SecureStore::instance();
  for (const char* name : {kRefreshTokenKey, kUidKey, kEmailKey, kDisplayNameKey, kPhotoUrlKey})
    co_await store.remove(key(name));
}

}  // namespace hv::DesktopSessionStore
