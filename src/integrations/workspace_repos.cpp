#include "integrations/workspace_repos.h"

#include "api/project_api.h"
#include "api/vi_ro_zedi.h"
#include "services/legacy_mcp/sandbox_test_client.h"
#include "services/mcp_server_service.h"

namespace hv {

QCoro::Task<QList<_WorkspaceRepo>> gitRepositoriesAt(QString sseUrl, QString path, QByteArray authorization) {
  SandboxTestClient client(sseUrl);
  client.setAuthorization(std::move(authorization));
  Json arguments = Json::object();
  arguments["path"] = json::toStd(path);
  arguments["depth"] = 2;
  const QString tool = QStringLiteral("git_repositories");
  QCoro::Task<Json> call = client.callTool(tool, std::move(arguments));
  const Json result = co_await std::move(call);
  co_return parseWorkspaceRepos(result);
}

namespace {

QCoro::Task<QList<_WorkspaceRepo>> lookUp(QString projectId) {
  QCoro::Task<Project> fetch = ProjectApi::getProject(std::move(projectId));
  const Project project = co_await std::move(fetch);
  const QString path = project.hostProjectPath.value_or(QString());
  if (path.isEmpty()) co_return QList<_WorkspaceRepo>{};
  const McpServerService& bridge = McpServerService::instance();
  const QString url = QStringLiteral("http://127.0.0.1:%1/sse").arg(bridge.port());
  QByteArray authorization;
  if (bridge.isReverseMode()) {
    // In reverse mode the bridge serves only callers holding the token that the
    // callback server hands it: the signed-in user's id token.
    QCoro::Task<HeaderMap> headersTask = ViRoZedi::_headers();
    const HeaderMap headers = co_await std::move(headersTask);
    authorization = headers.value(QStringLiteral("Authorization")).toUtf8();
  }
  QCoro::Task<QList<_WorkspaceRepo>> call = gitRepositoriesAt(url, path, authorization);
  co_return co_await std::move(call);
}

}  // namespace

WorkspaceRepoLookup liveWorkspaceRepoLookup() {
  return [](QString projectId) { return lookUp(std::move(projectId)); };
}

}  // namespace hv
