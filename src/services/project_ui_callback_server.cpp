#include "services/project_ui_callback_server.h"

#include "api/api_exception.h"
#include "api/project_api.h"
#include "core/log.h"
#include "services/callback_route_bodies.h"
#include "services/mermaid_render_service.h"
#include "services/vision_chat_callback_server.h"

#include <QPointer>
#include <QUuid>

#include <stdexcept>

namespace hv {

namespace {

constexpr const char* kProjectUiCallbackServerTag = "ProjectUiServer";

QByteArray reasonFor(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    default:
      return "Error";
  }
}

http::Response answer(int status, const Json& body) { return http::Response::json(status, reasonFor(status), body); }

Json error(const QString& text) { return Json{{"error", text.toStdString()}}; }

QString errorText(const std::exception& e) {
  if (const auto* api = dynamic_cast<const ApiException*>(&e)) return api->toString();
  return QString::fromUtf8(e.what());
}

}  // namespace

ProjectUiCallbackServer::ProjectUiCallbackServer(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      launchSecret_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  if (!services_.clock) services_.clock = &Clock::system();
  if (!services_.vision) services_.vision = &VisionChatCallbackServer::instance();
}

ProjectUiCallbackServer::~ProjectUiCallbackServer() = default;

ProjectUiCallbackServer& ProjectUiCallbackServer::instance() {
  static auto* server = new ProjectUiCallbackServer(Services{
      .listProjects = [] { return ProjectApi::listProjects(); },
      .gitCredential =
          [](QString host, QString protocol, QString projectId, QString path) {
            return ViRoZedi::getGitCredential(std::move(host), std::move(protocol), std::move(projectId),
                                              std::move(path));
          },
      .renderSvg = [](QString d) { return MermaidRenderService::instance().renderSvg(std::move(d)); },
      .renderPngBase64 = [](QString d) { return MermaidRenderService::instance().renderPngBase64(std::move(d)); },
      .vision = &VisionChatCallbackServer::instance(),
      .clock = &Clock::system(),
  });
  return *server;
}

QCoro::Task<void> ProjectUiCallbackServer::start() {
  if (started_ && server_ && server_->isListening()) co_return;
  started_ = true;
  http::HttpServer::Handlers handlers;
  const QByteArray expected = "Bearer " + launchSecret_.toUtf8();
  handlers.onHead = [expected](const http::Request& request) -> std::optional<http::Response> {
    // Nothing runs for a request without the launch secret, whatever its path.
    const auto credential = request.header("authorization");
    if (!credential || !http::constantTimeEquals(*credential, expected)) return answer(403, error("Forbidden"));
    return std::nullopt;
  };
  handlers.wantsBody = [](const http::Request& request) {
    return request.method != "GET" && request.method != "OPTIONS";
  };
  handlers.onRequest = [this](std::shared_ptr<http::Exchange> exchange) { handle(std::move(exchange)); };
  handlers.limitAnswer = [](int status) {
    const char* text = status == 413   ? "Request body too large"
                       : status == 431 ? "Request head too large"
                       : status == 411 ? "Length required"
                                       : "Bad request";
    return answer(status, error(QString::fromLatin1(text)));
  };
  auto server = std::make_unique<http::HttpServer>(std::move(handlers), http::HttpServer::Limits{}, *services_.clock,
                                                   kProjectUiCallbackServerTag, this);
  server->listen(QHostAddress::LocalHost, 0);
  server_ = std::move(server);
  port_ = server_->port();
  hvLog(kProjectUiCallbackServerTag) << "Listening on port " << port_;
}

void ProjectUiCallbackServer::notifyOpenProject(const QString& projectId) {
  QMetaObject::invokeMethod(
      this, [this, projectId] { openProjectRequests_.fire(OpenProjectRequest{projectId}); }, Qt::QueuedConnection);
}

Json ProjectUiCallbackServer::projectObject(const Project& project) {
  Json goals = Json::array();
  for (const auto& g : project.goals) goals.push_back(g.toStdString());
  return Json{{"projectId", project.projectId.toStdString()},
              {"name", project.name.toStdString()},
              {"description", project.description ? Json(project.description->toStdString()) : Json(nullptr)},
              {"status", project.status.toStdString()},
              {"openTaskCount", project.openTasks.size()},
              {"goals", goals}};
}

QCoro::Task<void> ProjectUiCallbackServer::handle(std::shared_ptr<http::Exchange> exchange) {
  QPointer<ProjectUiCallbackServer> self(this);
  const http::Request& request = exchange->request();
  try {
    if (request.method == "OPTIONS") {
      exchange->respond(http::Response{200, "OK", {{"Content-Type", "application/json"}}, {}});
      co_return;
    }
    std::function<void()> afterAnswer;
    http::Response response;
    if (request.method == "GET")
      response = co_await handleGet(request);
    else
      response = co_await handlePost(request, afterAnswer);
    if (!self) co_return;
    exchange->respond(response);
    if (afterAnswer) afterAnswer();
  } catch (const std::exception& e) {
    hvLog(kProjectUiCallbackServerTag) << "connection error: " << QString::fromUtf8(e.what());
    exchange->close();
  }
}

QCoro::Task<http::Response> ProjectUiCallbackServer::handleGet(const http::Request& request) {
  QPointer<ProjectUiCallbackServer> self(this);
  if (request.path == "/projects") {
    const QString q = request.queryValue(QStringLiteral("q")).toLower();
    try {
      const QList<Project> projects = co_await services_.listProjects();
      Json out = Json::array();
      for (const auto& p : projects) {
        const bool matches =
            q.isEmpty() || p.name.toLower().contains(q) || (p.description && p.description->toLower().contains(q));
        if (matches) out.push_back(projectObject(p));
      }
      co_return answer(200, out);
    } catch (const std::exception& e) {
      const QString text = errorText(e);
      hvLog(kProjectUiCallbackServerTag) << "searchProjects error: " << text;
      co_return answer(500, error(text));
    }
  }
  if (request.path == "/active-project") {
    // A failing provider is a connection error: it propagates to handle().
    std::optional<Project> project = activeProjectProvider_ ? activeProjectProvider_() : std::nullopt;
    co_return answer(200, project ? projectObject(*project) : Json::object());
  }
  if (request.path == "/bridge-token") {
    if (!tokenProvider_) co_return answer(404, error(QStringLiteral("No token provider")));
    try {
      const std::optional<QString> token = co_await tokenProvider_();
      if (!token || token->isEmpty()) co_return answer(404, error(QStringLiteral("Not signed in")));
      co_return answer(200, Json{{"token", token->toStdString()}});
    } catch (const std::exception& e) {
      co_return answer(500, error(errorText(e)));
    }
  }
  co_return answer(404, error(QStringLiteral("Not found")));
}

QCoro::Task<http::Response> ProjectUiCallbackServer::handlePost(const http::Request& request,
                                                                std::function<void()>& afterAnswer) {
  // The body must be UTF-8; anything else is a connection error (handled by the caller).
  if (!callback_routes::isUtf8(request.body)) throw std::runtime_error("request body is not valid UTF-8");
  const QByteArray& body = request.body;

  if (request.path == "/open-project") {
    try {
      const std::optional<QString> id = callback_routes::readOpenProjectId(body);
      if (!id || id->isEmpty()) co_return answer(400, error(QStringLiteral("projectId required")));
      // The answer goes out first; the window hears the request afterwards.
      afterAnswer = [this, projectId = *id] { notifyOpenProject(projectId); };
      co_return answer(200, Json{{"status", "ok"}});
    } catch (const std::exception& e) {
      co_return answer(400, error(QString::fromUtf8(e.what())));
    }
  }
  if (request.path == "/open-planner") {
    afterAnswer = [vision = services_.vision] { vision->notify(); };
    co_return answer(200, Json{{"status", "ok"}});
  }
  if (request.path == "/git-credential") {
    try {
      const callback_routes::GitCredentialQuery query = callback_routes::readGitCredentialQuery(body);
      if (query.host.isEmpty()) co_return answer(400, error(QStringLiteral("host required")));
      // Empty project and path count as absent: the client leaves them out of its request.
      auto fetch = services_.gitCredential(query.host, query.protocol, query.projectId, query.path);
      const std::optional<ViRoZedi::GitCredential> credential = co_await std::move(fetch);
      if (!credential) co_return answer(404, error(QStringLiteral("no credential")));
      co_return answer(200, credential->toJson());
    } catch (const std::exception& e) {
      co_return answer(500, error(errorText(e)));
    }
  }
  if (request.path == "/bridge-status") {
    if (!bridgeStatusCallback_) co_return answer(404, error(QStringLiteral("No bridge status handler")));
    bool connected = false;
    try {
      connected = callback_routes::readBridgeConnected(body);
    } catch (const std::exception& e) {
      co_return answer(400, error(QStringLiteral("Bad bridge status: ") + QString::fromUtf8(e.what())));
    }
    bridgeStatusCallback_(connected);
    co_return answer(200, Json{{"ok", true}});
  }
  if (request.path == "/render-mermaid") {
    try {
      const callback_routes::MermaidRenderQuery query = callback_routes::readMermaidRenderQuery(body);
      if (query.diagram.trimmed().isEmpty())
        co_return answer(400, Json{{"ok", false}, {"error", "diagram is required"}});
      if (query.format == QLatin1String("png")) {
        const QString png = co_await services_.renderPngBase64(query.diagram);
        co_return answer(200, Json{{"ok", true}, {"format", "png"}, {"base64", png.toStdString()}});
      }
      const QString svg = co_await services_.renderSvg(query.diagram);
      co_return answer(200, Json{{"ok", true}, {"format", "svg"}, {"svg", svg.toStdString()}});
    } catch (const MermaidRenderException& e) {
      co_return answer(200, Json{{"ok", false}, {"error", e.text().toStdString()}});
    } catch (const std::exception& e) {
      QString text = QString::fromUtf8(e.what());
      if (text.isEmpty()) text = QStringLiteral("Mermaid render failed.");
      co_return answer(200, Json{{"ok", false}, {"error", text.toStdString()}});
    }
  }
  co_return answer(404, error(QStringLiteral("Not found")));
}

}  // namespace hv
