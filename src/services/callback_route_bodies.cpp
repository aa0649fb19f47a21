#include "services/callback_route_bodies.h"

#include <QStringDecoder>

namespace hv::callback_routes {

namespace {

/// A JSON value "turned into text": text as it is, anything else in its JSON form;
/// `fallback` when absent or null.
QString asText(const Json& obj, const char* key, const QString& fallback) {
  const auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return fallback;
  if (it->is_string()) return QString::fromStdString(it->get<std::string>());
  return QString::fromStdString(it->dump());
}

/// The body as a JSON object; an empty body counts as {} when `emptyIsObject`.
Json bodyObject(const QByteArray& body, bool emptyIsObject) {
  if (emptyIsObject && body.isEmpty()) return Json::object();
  Json value = json::parse(body);
  json::requireObject(value, "body");
  return value;
}

}  // namespace

bool isUtf8(const QByteArray& body) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(decoder.decode(body));
  return !decoder.hasError();
}

std::optional<QString> readOpenProjectId(const QByteArray& body) {
  return json::optText(bodyObject(body, false), "projectId");
}

bool readBridgeConnected(const QByteArray& body) {
  const Json obj = bodyObject(body, false);
  const auto it = obj.find("connected");
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

GitCredentialQuery readGitCredentialQuery(const QByteArray& body) {
  const Json obj = bodyObject(body, true);
  return GitCredentialQuery{.host = asText(obj, "host", {}),
                            .protocol = asText(obj, "protocol", QStringLiteral("https")),
                            .projectId = asText(obj, "projectId", {}),
                            .path = asText(obj, "path", {})};
}

MermaidRenderQuery readMermaidRenderQuery(const QByteArray& body) {
  const Json obj = bodyObject(body, true);
  return MermaidRenderQuery{.diagram = asText(obj, "diagram", {}),
                            .format = asText(obj, "format", QStringLiteral("svg")).toLower()};
}

}  // namespace hv::callback_routes
