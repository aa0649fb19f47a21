// Release CDN, code intelligence: the manifest "lsp-manifest.json" and a small stand-in
// of the client, so the optional setup can install it by hand.

#include "dev_service.h"

#include <QCryptographicHash>

#include <utility>

namespace hv::dev {
namespace {

const QByteArray kClient =
    "#!/bin/sh\n"
    "# Development stand-in of the code-intelligence client.\n"
    "echo 'agent-lsp (development stand-in)'\n";

void installLspModule(DevContext& ctx) {
  Json platform = Json::object();
  platform["url"] = (ctx.baseUrl + QStringLiteral("/cdn/app/lsp/clients/agent-lsp-linux-x64")).toStdString();
  platform["sha256"] = QCryptographicHash::hash(kClient, QCryptographicHash::Sha256).toHex().toStdString();
  Json manifest = Json::object();
  manifest["client"]["version"] = "0.1.0-dev";
  manifest["client"]["platforms"]["linux-x64"] = platform;
  for (const auto& [language, probe] :
       {std::pair{"python", "pylsp"}, std::pair{"typescript", "typescript-language-server"}, std::pair{"go", "gopls"},
        std::pair{"rust", "rust-analyzer"}})
    manifest["servers"][language]["probe"] = probe;
  ctx.server.route("GET", "/cdn/app/lsp/latest/lsp-manifest.json",
                   [manifest](const test::FakeRequest&) { return test::FakeResponse::json(200, manifest); });
  ctx.server.route("GET", "/cdn/app/lsp/clients/agent-lsp-linux-x64", [](const test::FakeRequest&) {
    return test::FakeResponse::text(200, kClient, "application/octet-stream");
  });
}

const bool lspRegistered = registerModule("lsp", installLspModule);

}  // namespace
}  // namespace hv::dev
