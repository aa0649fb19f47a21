// Tool servers of the event-stream transport, for the settings' voice panel and the
// sandbox tool tester: a text-to-speech server under "/mcp/voice" (languages, speakers
// and a "speak" tool whose answer names a short WAV file it serves) and the sandbox's
// seven tools under "/mcp/sandbox", over a folder kept in memory.

#include "dev_service.h"
#include "fake_legacy_mcp.h"

namespace hv::dev {
namespace {

void installToolServersModule(DevContext& ctx) {
  // Both live as long as the service.
  auto* voice = new test::FakeLegacyMcp(ctx.server, QStringLiteral("/mcp/voice"), ctx.baseUrl, &ctx.server);
  test::installVoiceTools(*voice, ctx.server);
  auto* sandbox = new test::FakeLegacyMcp(ctx.server, QStringLiteral("/mcp/sandbox"), ctx.baseUrl, &ctx.server);
  test::installSandboxTools(*sandbox);
}

const bool toolServersRegistered = registerModule("tool-servers", installToolServersModule);

}  // namespace
}  // namespace hv::dev
