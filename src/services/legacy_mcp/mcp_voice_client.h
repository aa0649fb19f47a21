#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace hv {

class Clock;

/// What a speech call sends: the sample, its language, an optional speaker and the
/// speech tool's extra settings.
struct SpeakRequest {
  /// Extra settings by name; a null or blank value is not sent.
  Json config = Json::object();
  QString language;
  /// Sent only when not empty.
  QString speaker;
  QString text;
  /// The speech tool's name.
  QString tool = QStringLiteral("speak");
};

/// The client of a text-to-speech tool server over the event-stream transport: which
/// tool speaks, which languages and speakers it offers, what its speech tool takes, and
/// the audio URL of a spoken sample. Each operation is one call on a stream of its own;
/// the client holds nothing but the server's URL, so callers make one when they like.
class McpVoiceClient {
 public:
  /// How long one call may wait for its reply: speech synthesis of a long sample on a
  /// slow server takes minutes.
  static constexpr qint64 kBoundMs = 240'000;

  explicit McpVoiceClient(QString sseUrl, Clock* clock = nullptr, qint64 boundMs = kBoundMs);

  [[nodiscard]] const QString& url() const { return url_; }

  /// The names of the server's tools ("tools/list"), empty names dropped.
  QCoro::Task<QStringList> listToolNames() const;
  /// Whether a tool of this name speaks: "speak", "text_to_speech", or a name holding
  /// "speech" or "tts", in any letter case.
  [[nodiscard]] static bool looksLikeTtsTool(const QString& name);
  /// The first tool that looksLikeTtsTool, or none.
  QCoro::Task<std::optional<QString>> detectTtsTool() const;
  /// The input-schema properties of the first speech tool that has them (an object,
  /// empty when none has).
  QCoro::Task<Json> speakSchemaProps() const;
  /// The languages of "list_languages", one a line; empty on any failure.
  QCoro::Task<QStringList> listLanguages() const;
  /// The speakers of "list_speakers" for `language`; empty on any failure.
  QCoro::Task<QStringList> listSpeakers(QString language) const;
  /// Speaks the sample; returns the audio URL that the tool's text names. Throws
  /// LegacyMcpError, also when the text names no http or https URL.
  QCoro::Task<QString> speak(SpeakRequest request) const;

  /// One call of any method; the reply's result object.
  QCoro::Task<Json> _rpc(QString method, Json params) const;
  /// "tools/call" of one tool.
  QCoro::Task<Json> _callTool(QString name, Json arguments) const;

  /// The text of a tool result: the first content item's "text", else the whole result
  /// as JSON.
  [[nodiscard]] static QString _textOf(const Json& result);
  /// Trimmed, non-empty lines.
  [[nodiscard]] static QStringList _lines(const QString& text);
  /// The speakers of a "list_speakers" text: the first line starting "speakers:" (any
  /// case), split at commas.
  [[nodiscard]] static QStringList speakersIn(const QString& text);
  /// The arguments of a speech call.
  [[nodiscard]] static Json speakArguments(const SpeakRequest& request);
  /// The first http or https URL in a text, up to the next white space.
  [[nodiscard]] static std::optional<QString> audioUrlIn(const QString& text);
  /// The tool names of a "tools/list" result.
  [[nodiscard]] static QStringList toolNamesIn(const Json& result);
  /// The speech tool's input-schema properties in a "tools/list" result.
  [[nodiscard]] static Json speechPropsIn(const Json& result);

 private:
  QString url_;
  Clock* clock_;
  qint64 boundMs_;
};

}  // namespace hv
