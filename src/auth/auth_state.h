#pragma once

#include "auth/auth_user.h"

#include <QString>

#include <variant>

namespace hv {

/// The stored session is still being restored; the first state.
struct AuthInitial {
  bool operator==(const AuthInitial&) const = default;
};

/// Nobody is signed in.
struct AuthUnauthenticated {
  bool operator==(const AuthUnauthenticated&) const = default;
};

/// The browser sign-in is running.
struct AuthAwaitingBrowser {
  QString appName;
  QString logoUrl;
  bool operator==(const AuthAwaitingBrowser&) const = default;
};

/// Signed in.
struct AuthAuthenticated {
  AuthUser user;
  bool operator==(const AuthAuthenticated&) const = default;
};

/// The last sign-in attempt failed; `message` is the failure's text.
struct AuthError {
  QString message;
  bool operator==(const AuthError&) const = default;
};

using AuthState = std::variant<AuthInitial, AuthUnauthenticated, AuthAwaitingBrowser, AuthAuthenticated, AuthError>;

}  // namespace hv
