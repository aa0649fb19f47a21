#include "api/vi_ro_zedi_notes.h"

#include "api/url_query.h"
#include "core/log.h"
#include "models/wire_values.h"

namespace hv::ViRoZedi {

namespace {

std::optional<NoteRecord> noteFromReply(const HttpResponse& response) {
  const Json reply = json::parseObject(response.body);
  const Json* note = json::optObject(reply, "note");
  if (!note) return std::nullopt;
  return NoteRecord::fromJson(*note);
}

void putProjectId(Json& body, const QString& projectId) {
  if (!projectId.isEmpty()) body["projectId"] = json::toStd(projectId);
}

QString noteLabel(const char* operation, const QString& noteId) {
  return QString::fromLatin1(operation) + QLatin1Char('(') + noteId + QLatin1Char(')');
}

// pinNote, saveNoteDirect and updateNote share one failure style: a wrong status or
// any failure gives none, with a log line.
QCoro::Task<std::optional<NoteRecord>> sendForNote(const char* operation, QString logName, QByteArray method,
                                                   std::function<QUrl()> url, Json body) {
  try {
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), method, url(), headers, json::dump(body));
    hvLog("API") << logName << " → " << response.status;
    if (response.status != 200) co_return std::nullopt;
    co_return noteFromReply(response);
  } catch (const std::exception& e) {
    hvLog("API") << operation << " error: " << e.what();
    co_return std::nullopt;
  }
}

}  // namespace

QUrl _noteUri(const QString& path, const std::optional<QUrlQuery>& queryParameters) {
  return apiUri(QStringLiteral("/note") + path, queryParameters);
}

QCoro::Task<QList<NoteRecord>> getNotes(QString projectId) {
  return withNetworkErrors([](QString projectId) -> QCoro::Task<QList<NoteRecord>> {
    std::optional<QUrlQuery> query;
    if (!projectId.isEmpty()) query = urlQuery({{QStringLiteral("projectId"), projectId}});
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", _noteUri({}, query), headers);
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to load notes (HTTP %1)").arg(response.status), response.status,
                         response.text());
    co_return wire::recordList<NoteRecord>(json::parse(response.body), "notes");
  }(std::move(projectId)));
}

QCoro::Task<std::optional<NoteRecord>> pinNote(QString content, QString projectId) {
  Json body = {{"content", json::toStd(content)}};
  putProjectId(body, projectId);
  return sendForNote(
      "pinNote", QStringLiteral("pinNote"), "POST", [] { return _noteUri({}); }, std::move(body));
}

QCoro::Task<std::optional<NoteRecord>> saveNoteDirect(QString noteId, QString title, QList<NoteItem> items,
                                                      QStringList tags, QString projectId) {
  Json body = {{"title", json::toStd(title)}, {"items", wire::recordArray(items)}, {"tags", wire::textArray(tags)}};
  putProjectId(body, projectId);
  return sendForNote(
      "saveNoteDirect", noteLabel("saveNoteDirect", noteId), "PATCH",
      [noteId] { return _noteUri(QLatin1Char('/') + pathSegment(noteId)); }, std::move(body));
}

QCoro::Task<std::optional<NoteRecord>> updateNote(QString noteId, QString instruction, QString projectId) {
  Json body = {{"instruction", json::toStd(instruction)}};
  putProjectId(body, projectId);
  return sendForNote(
      "updateNote", noteLabel("updateNote", noteId), "PUT",
      [noteId] { return _noteUri(QLatin1Char('/') + pathSegment(noteId)); }, std::move(body));
}

QCoro::Task<NoteRecord> summariseNote(QString noteId) {
  const QUrl url = _noteUri(QLatin1Char('/') + pathSegment(noteId) + QStringLiteral("/summarise"));
  const HeaderMap headers = co_await _headers();
  const HttpResponse response = co_await Http::send(http(), "POST", url, headers);
  hvLog("API") << noteLabel("summariseNote", noteId) << " → " << response.status;

  // The reply is read before the status: an error answer may explain itself.
  std::optional<Json> reply = json::tryParse(response.body);
  if (reply && !reply->is_object()) reply.reset();
  if (response.status == 200 && reply) {
    if (const auto it = reply->find("note"); it != reply->end() && it->is_object()) co_return NoteRecord::fromJson(*it);
  }
  if (reply) {
    if (const auto it = reply->find("error"); it != reply->end() && it->is_string())
      throw std::runtime_error(it->get<std::string>());
  }
  throw std::runtime_error(
      QStringLiteral("The server could not summarise this note (HTTP %1).").arg(response.status).toStdString());
}

QCoro::Task<bool> deleteNote(QString noteId) {
  try {
    const QUrl url = _noteUri(QLatin1Char('/') + pathSegment(noteId));
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    hvLog("API") << noteLabel("deleteNote", noteId) << " → " << response.status;
    co_return (response.status >= 200 && response.status < 300) || response.status == 404;
  } catch (const std::exception& e) {
    hvLog("API") << "deleteNote error: " << e.what();
  }
  co_return false;
}

}  // namespace hv::ViRoZedi
