#pragma once

#include "fake_http_server.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace hv::test {

/// A tool failure: the fake answers the call with an "error" object holding this text.
class FakeToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A tool server of the event-stream transport (one stream per call, the request posted
/// to the endpoint the stream names, the reply sent on the stream), mounted on a
/// FakeHttpServer under a path prefix: "<prefix>/sse", "<prefix>/message",
/// "<prefix>/health". Tests and the development service give it tool sets.
class FakeLegacyMcp : public QObject {
  Q_OBJECT
 public:
  using ToolHandler = std::function<Json(const Json& arguments)>;
  struct Tool {
    QString name;
    QString description;
    Json inputSchema = Json{{"type", "object"}, {"properties", Json::object()}};
    /// The result object; throw FakeToolError for an error reply.
    ToolHandler handler;
  };

  FakeLegacyMcp(FakeHttpServer& server, QString prefix, QString baseUrl, QObject* parent = nullptr);

  void addTool(Tool tool);
  [[nodiscard]] QString sseUrl() const { return baseUrl_ + prefix_ + QStringLiteral("/sse"); }
  [[nodiscard]] const QString& prefix() const { return prefix_; }
  [[nodiscard]] const QString& baseUrl() const { return baseUrl_; }

  /// The requests posted so far, as sent.
  [[nodiscard]] const QList<Json>& requests() const { return requests_; }
  /// The raw requests (headers and body bytes) posted so far.
  [[nodiscard]] const QList<FakeRequest>& posts() const { return posts_; }
  /// Streams opened so far.
  [[nodiscard]] int streamsOpened() const { return streamsOpened_; }
  /// Streams the client still holds open.
  [[nodiscard]] int streamsOpen() const;

  /// The line end of every event sent ("\n", "\r\n" or "\r").
  QByteArray lineEnd = "\n";
  /// How many times each stream names its endpoint.
  int endpointRepeats = 1;
  /// Status of "<prefix>/health".
  int healthStatus = 200;

  /// A result object whose first content item is `text`.
  [[nodiscard]] static Json textResult(const QString& text);

 signals:
  void posted();

 private:
  FakeResponse onStream(const FakeRequest& request);
  FakeResponse onPost(const FakeRequest& request);
  [[nodiscard]] Json reply(const Json& request) const;
  QByteArray event(const QByteArray& name, const QByteArray& data) const;

  QString prefix_;
  QString baseUrl_;
  std::vector<Tool> tools_;
  std::map<QString, std::shared_ptr<StreamWriter>> streams_;
  QList<Json> requests_;
  QList<FakeRequest> posts_;
  int streamsOpened_ = 0;
  int nextSession_ = 1;
};

/// A small text-to-speech tool set: "list_languages", "list_speakers", and a speech
/// tool (`speechTool`) whose answer names a WAV file served at "<prefix>/audio/sample.wav".
void installVoiceTools(FakeLegacyMcp& mcp, FakeHttpServer& server, const QString& speechTool = QStringLiteral("speak"));

/// The sandbox's seven tools over a folder kept in memory, "/halvenor-files".
void installSandboxTools(FakeLegacyMcp& mcp);

/// A short, silent 16-bit mono WAV file.
[[nodiscard]] QByteArray silentWav(int milliseconds = 400);

}  // namespace hv::test
