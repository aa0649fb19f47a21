#include "api/vi_ro_zedi_preferences.h"

#include "core/log.h"

#include <QUuid>

namespace hv::ViRoZedi {

QCoro::Task<void> updatePreferences(bool uiCanvasEnabled) {
  try {
    const Json body = {{"uiCanvasEnabled", uiCanvasEnabled}};
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "PATCH", _buildUri(QStringLiteral("/preferences")), headers, json::dump(body));
    hvLog("API") << "updatePreferences → " << response.status;
  } catch (const std::exception& e) {
    hvLog("API") << "updatePreferences failed (non-fatal): " << e.what();
  }
}

namespace {

struct MultipartBody {
  QByteArray contentType;
  QByteArray bytes;
};

// multipart/form-data: an optional "sessionId" field, then the recording as the file
// part "audio". The bytes are WAV and the part says so; the file name keeps the
// ".webm" ending the service expects.
MultipartBody transcriptionBody(const QByteArray& audio, const QString& sessionId) {
  const QByteArray boundary = "hv-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
  MultipartBody out;
  out.contentType = "multipart/form-data; boundary=" + boundary;
  if (!sessionId.isEmpty()) {
    out.bytes += "--" + boundary + "\r\n";
    out.bytes += "Content-Disposition: form-data; name=\"sessionId\"\r\n\r\n";
    out.bytes += sessionId.toUtf8() + "\r\n";
  }
  out.bytes += "--" + boundary + "\r\n";
  out.bytes += "Content-Disposition: form-data; name=\"audio\"; filename=\"recording.webm\"\r\n";
  out.bytes += "Content-Type: audio/wav\r\n\r\n";
  out.bytes += audio + "\r\n";
  out.bytes += "--" + boundary + "--\r\n";
  return out;
}

QString reasonText(const Json& reply) {
  const auto it = reply.find("reason");
  if (it == reply.end() || it->is_null()) return QStringLiteral("no reason given");
  if (it->is_string()) return json::toQ(it->get<std::string>());
  return QString::fromUtf8(json::dump(*it));
}

}  // namespace

QCoro::Task<std::optional<QString>> transcribeAudio(QByteArray audio, QString sessionId) {
  return withNetworkErrors([](QByteArray audio, QString sessionId) -> QCoro::Task<std::optional<QString>> {
    HeaderMap headers = co_await _headers();
    const MultipartBody body = transcriptionBody(audio, sessionId);
    headers.remove(QStringLiteral("Content-Type"));
    headers.insert(QStringLiteral("Content-Type"), QString::fromLatin1(body.contentType));
    const HttpResponse response =
        co_await Http::send(http(), "POST", _buildUri(QStringLiteral("/transcribe")), headers, body.bytes);
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to transcribe audio"), response.status, response.text());
    const Json reply = json::parseObject(response.body);
    const auto transcribed = reply.find("transcribed");
    if (transcribed != reply.end() && transcribed->is_boolean() && transcribed->get<bool>())
      co_return json::optText(reply, "text");
    hvLog("API") << "transcribeAudio: not transcribed (" << reasonText(reply) << ")";
    co_return std::nullopt;
  }(std::move(audio), std::move(sessionId)));
}

}  // namespace hv::ViRoZedi
