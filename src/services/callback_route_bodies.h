#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace hv::callback_routes {

// What the callback server's POST routes read from a request body. Each reader takes the
// raw bytes the bridge sent and throws JsonFormatError on a body that is not a JSON object
// (or, where the route allows it, empty); the routes turn that into their 400 or 500.

/// Whether the body is valid UTF-8; a body that is not is a connection error.
[[nodiscard]] bool isUtf8(const QByteArray& body);

/// "/open-project": the "projectId" text, or none when absent or null (another type throws).
[[nodiscard]] std::optional<QString> readOpenProjectId(const QByteArray& body);

/// "/bridge-status": "connected" when it is the boolean true; anything else is false.
[[nodiscard]] bool readBridgeConnected(const QByteArray& body);

/// "/git-credential" (an empty body counts as {}): each field as text, a non-text value
/// in its JSON form; the protocol defaults to "https", the rest to empty.
struct GitCredentialQuery {
  QString host;
  QString protocol;
  QString projectId;
  QString path;
};
[[nodiscard]] GitCredentialQuery readGitCredentialQuery(const QByteArray& body);

/// "/render-mermaid" (an empty body counts as {}): the diagram source and the wanted
/// format in lower case ("svg" when absent).
struct MermaidRenderQuery {
  QString diagram;
  QString format;
};
[[nodiscard]] MermaidRenderQuery readMermaidRenderQuery(const QByteArray& body);

}  // namespace hv::callback_routes
