#pragma once

#include "fake_http_server.h"

#include <QString>

#include <optional>

namespace hv::test {

/// Points the backend client at `baseUrl` (Env's "baseUrl") for the life of this
/// object. The client's token state is cleared on the way in and on the way out, so
/// no token leaks from one test into the next; in between it holds `token` when one
/// is given.
class BackendOverride {
 public:
  explicit BackendOverride(const QString& baseUrl, const std::optional<QString>& token = std::nullopt);
  ~BackendOverride();
  BackendOverride(const BackendOverride&) = delete;
  BackendOverride& operator=(const BackendOverride&) = delete;
};

/// A fake backend on a free loopback port that the backend client talks to for the
/// life of this object (see BackendOverride). Tests script its routes and read what
/// it received like any FakeHttpServer.
class FakeBackend : public FakeHttpServer {
 public:
  explicit FakeBackend(const std::optional<QString>& token = std::nullopt, QObject* parent = nullptr);

  /// False when no port could be bound.
  [[nodiscard]] bool isListening() const { return listening_; }
  /// How many requests came with this method for this target (path and query).
  [[nodiscard]] int requestCount(const QByteArray& method, const QByteArray& target) const;

 private:
  bool listening_ = false;
  // A member, so the client lets go of this server before the server stops answering.
  std::optional<BackendOverride> override_;
};

}  // namespace hv::test
