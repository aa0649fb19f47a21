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
};

}  // namespace hv::test
