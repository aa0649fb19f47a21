#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

/// What a session keeps across restarts.
struct StoredSession {
  std::optional<QString> displayName = {};
  std::optional<QString> email = {};
  std::optional<QString> photoUrl = {};
  QString refreshToken;
  QString uid;
};

/// The user fields of a stored session; each may be missing.
struct StoredUserFields {
  std::optional<QString> uid = {};
  std::optional<QString> email = {};
  std::optional<QString> displayName = {};
  std::optional<QString> photoUrl = {};

  bool operator==(const StoredUserFields&) const = default;
};

/// Keeps the refresh token and four user fields in the platform secure store
/// (SecureStore::instance()). The id token and its expiry are never stored.
/// A stored session counts only when both the refresh token and the uid are present.
namespace DesktopSessionStore {

inline constexpr const char* kRefreshTokenKey = "hv_auth_refresh_token";
inline constexpr const char* kUidKey = "hv_auth_uid";
inline constexpr const char* kEmailKey = "hv_auth_email";
inline constexpr const char* kDisplayNameKey = "hv_auth_display_name";
inline constexpr const char* kPhotoUrlKey = "hv_auth_photo_url";

/// Writes the refresh token, the uid, then e-mail, display name and photo URL; each of
/// the last three only when given, so a value not given keeps what was stored before.
QCoro::Task<void> save(StoredSession session);

/// save(), leaving out the values the store holds already: `stored` is what was read from
/// it. The store ends up the same; a keyring write (seconds on a slow disk) is spared.
QCoro::Task<void> saveChanges(StoredSession session, StoredSession stored);
QCoro::Task<std::optional<QString>> readRefreshToken();

/// The four user fields, read in parallel.
QCoro::Task<StoredUserFields> readUserFields();

/// Deletes the five entries, refresh token first.
QCoro::Task<void> clear();

}  // namespace DesktopSessionStore
}  // namespace hv
