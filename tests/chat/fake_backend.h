#pragma once

// A fake service on loopback that the backend client talks to, with a fixed token.

#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "fake_http_server.h"

namespace hv::test {

struct FakeBackend {
  FakeHttpServer server;

  FakeBackend() {
    ViRoZedi::resetForTesting();
    ViRoZedi::setToken(QStringLiteral("tok"));
    server.listen();
    Env::overrideForTesting(QStringLiteral("baseUrl"), server.baseUrl());
  }
  ~FakeBackend() {
    Env::overrideForTesting(QStringLiteral("baseUrl"), {});
    ViRoZedi::resetForTesting();
  }

  /// How many requests came with this method for this target (path and query).
  [[nodiscard]] int requestsTo(const QByteArray& method, const QByteArray& target) const {
    int n = 0;
    for (const FakeRequest& r : server.requests())
      if (r.method == method && r.target == target) ++n;
    return n;
  }
};

}  // namespace hv::test
