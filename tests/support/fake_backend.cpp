#include "fake_backend.h"

#include "api/vi_ro_zedi.h"
#include "config/env.h"

namespace hv::test {

BackendOverride::BackendOverride(const QString& baseUrl, const std::optional<QString>& token) {
  ViRoZedi::resetForTesting();
  if (token) ViRoZedi::setToken(*token);
  Env::overrideForTesting(QStringLiteral("baseUrl"), baseUrl);
}

BackendOverride::~BackendOverride() {
  Env::overrideForTesting(QStringLiteral("baseUrl"), {});
  ViRoZedi::resetForTesting();
}

FakeBackend::FakeBackend(const std::optional<QString>& token, QObject* parent) : FakeHttpServer(parent) {
  listening_ = listen();
  override_.emplace(baseUrl(), token);
}

int FakeBackend::requestCount(const QByteArray& method, const QByteArray& target) const {
  int n = 0;
  for (const FakeRequest& r : requests())
    if (r.method == method && r.target == target) ++n;
  return n;
}

}  // namespace hv::test
