#include "api/vi_ro_zedi_search.h"

#include "api/url_query.h"
#include "api/vi_ro_zedi_notes.h"
#include "core/log.h"
#include "models/wire_values.h"

namespace hv::ViRoZedi {

QCoro::Task<QList<ChatSession>> searchSessions(QString projectId, QString query) {
  try {
    const QUrlQuery params = urlQuery({{QStringLiteral("projectId"), projectId},
                                       {QStringLiteral("search"), query},
                                       {QStringLiteral("size"), QStringLiteral("50")}});
    const HeaderMap headers = co_await _headers();
    const HttpResponse response =
        co_await Http::send(http(), "GET", _buildUri(QStringLiteral("/session"), params), headers);
    if (response.status != 200) co_return QList<ChatSession>{};
    const Json reply = json::parseObject(response.body);
    QList<ChatSession> sessions;
    if (const Json* content = json::optArray(reply, "content")) {
      sessions.reserve(static_cast<qsizetype>(content->size()));
      for (const auto& element : *content) sessions.push_back(ChatSession::fromJson(element));
    }
    co_return sessions;
  } catch (const std::exception& e) {
    hvLog("API") << "searchSessions error: " << e.what();
    co_return QList<ChatSession>{};
  }
}

QCoro::Task<QList<NoteRecord>> searchNotes(QString projectId, QString query) {
  try {
    const QUrlQuery params = urlQuery({{QStringLiteral("q"), query}, {QStringLiteral("projectId"), projectId}});
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", _noteUri({}, params), headers);
    if (response.status != 200) co_return QList<NoteRecord>{};
    co_return wire::recordList<NoteRecord>(json::parse(response.body), "notes");
  } catch (const std::exception& e) {
    hvLog("API") << "searchNotes error: " << e.what();
    co_return QList<NoteRecord>{};
  }
}

}  // namespace hv::ViRoZedi
