// Feeds arbitrary text to the integration sheets' readers: a git remote's canonical form,
// a bridge's repository list, and a pasted MCP configuration (its inputs, then the whole
// save with every input filled). The first byte picks a few choices; nothing may throw.
#include "integrations/integration_forms.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using namespace hv;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  const QString text = QString::fromUtf8(bytes);
  if (const auto canon = _canonRemote(text)) {
    // A canonical form is its own canonical form once more, up to the scheme-less read.
    (void)_canonRemote(*canon);
  }
  (void)remoteWithoutSecrets(text);
  if (const auto doc = json::tryParse(bytes)) {
    const QList<_WorkspaceRepo> repos = parseWorkspaceRepos(*doc);
    (void)preselectRepo(repos, text.left(64));
  }
  McpForm form;
  form.projectId = QStringLiteral("p1");
  form.name = (data[0] & 1) ? QStringLiteral("My Server") : text.left(16);
  form.configText = text;
  form.inputs = _parseMcpInputs(text);
  for (const _McpInput& input : form.inputs)
    form.values.insert(input.id, (data[0] & 2) ? QStringLiteral("v\"\\") : QStringLiteral("value"));
  (void)_buildMcpSave(form);
  return 0;
}
