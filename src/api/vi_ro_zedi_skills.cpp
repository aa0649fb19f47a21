#include "api/vi_ro_zedi_skills.h"

#include "api/url_query.h"
#include "core/log.h"
#include "models/wire_values.h"

namespace hv::ViRoZedi {

namespace {

QUrlQuery projectQuery(const QString& projectId) {
  if (projectId.isEmpty()) return {};
  return urlQuery({{QStringLiteral("projectId"), projectId}});
}

QString skillPath(const QString& skillName, const QString& rest = {}) {
  return QLatin1Char('/') + pathSegment(skillName) + rest;
}

// The error reply is decoded as an object before its "error" is read; a reply that
// is not one (or whose "error" is not text) fails the decode and so ends up as
// "Network error" under withNetworkErrors.
ApiException skillError(const HttpResponse& response, const QString& fallbackPrefix) {
  const Json reply = json::parseObject(response.body);
  const auto error = json::optText(reply, "error");
  return ApiException(error.value_or(QStringLiteral("%1 (%2)").arg(fallbackPrefix).arg(response.status)),
                      response.status, response.text());
}

}  // namespace

QUrl _skillUri(const QString& path, const std::optional<QUrlQuery>& queryParameters) {
  if (queryParameters && queryParameters->isEmpty()) return apiUri(QStringLiteral("/skills") + path);
  return apiUri(QStringLiteral("/skills") + path, queryParameters);
}

QCoro::Task<QList<SkillRecord>> fetchSkills(QString projectId) {
  return withNetworkErrors([](QString projectId) -> QCoro::Task<QList<SkillRecord>> {
    const QUrl url = _skillUri({}, projectQuery(projectId));
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", url, headers);
    if (response.status != 200)
      throw ApiException(QStringLiteral("Failed to load skills (HTTP %1)").arg(response.status), response.status,
                         response.text());
    co_return wire::recordList<SkillRecord>(json::parse(response.body), "skills");
  }(std::move(projectId)));
}

QCoro::Task<QList<SkillRecord>> listSkills(QString projectId) {
  try {
    QCoro::Task<QList<SkillRecord>> fetch = fetchSkills(std::move(projectId));
    QList<SkillRecord> skills = co_await std::move(fetch);
    co_return skills;
  } catch (const ApiException& e) {
    // A transport or reading failure logs its own reason, as the other skill calls do.
    if (e.status() == 0)
      hvLog("API") << "listSkills error: " << e.body();
    else
      hvLog("API") << "listSkills error: " << e.what();
    co_return QList<SkillRecord>{};
  } catch (const std::exception& e) {
    hvLog("API") << "listSkills error: " << e.what();
    co_return QList<SkillRecord>{};
  }
}

QCoro::Task<std::optional<SkillRecord>> getSkillDetail(QString skillName, QString projectId) {
  try {
    const QUrl url = _skillUri(skillPath(skillName), projectQuery(projectId));
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", url, headers);
    if (response.status != 200) co_return std::nullopt;
    co_return SkillRecord::fromJson(json::parseObject(response.body));
  } catch (const std::exception& e) {
    hvLog("API") << "getSkillDetail error: " << e.what();
    co_return std::nullopt;
  }
}

QCoro::Task<std::optional<QString>> getSkillFileContent(QString skillName, QString path, QString projectId) {
  try {
    QList<QPair<QString, QString>> items{{QStringLiteral("path"), path}};
    if (!projectId.isEmpty()) items.append({QStringLiteral("projectId"), projectId});
    const QUrlQuery query = urlQuery(items);
    const QUrl url = _skillUri(skillPath(skillName, QStringLiteral("/file-content")), query);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "GET", url, headers);
    if (response.status != 200) co_return std::nullopt;
    co_return json::optText(json::parseObject(response.body), "content");
  } catch (const std::exception& e) {
    hvLog("API") << "getSkillFileContent error: " << e.what();
    co_return std::nullopt;
  }
}

QCoro::Task<Json> updateSkill(QString skillName, QString markdown, QString projectId) {
  return withNetworkErrors([](QString skillName, QString markdown, QString projectId) -> QCoro::Task<Json> {
    const QUrl url = _skillUri(skillPath(skillName));
    Json body = {{"markdown", json::toStd(markdown)}};
    if (!projectId.isEmpty()) body["projectId"] = json::toStd(projectId);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "PUT", url, headers, json::dump(body));
    if (response.status != 200) throw skillError(response, QStringLiteral("Update failed"));
    co_return json::parseObject(response.body);
  }(std::move(skillName), std::move(markdown), std::move(projectId)));
}

QCoro::Task<bool> deleteSkill(QString skillName, QString projectId) {
  try {
    const QUrl url = _skillUri(skillPath(skillName), projectQuery(projectId));
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "DELETE", url, headers);
    co_return response.status == 200;
  } catch (const std::exception& e) {
    hvLog("API") << "deleteSkill error: " << e.what();
    co_return false;
  }
}

QCoro::Task<Json> uploadSkill(QString markdown, QString projectId, bool dryRun) {
  return withNetworkErrors([](QString markdown, QString projectId, bool dryRun) -> QCoro::Task<Json> {
    Json body = {{"markdown", json::toStd(markdown)}, {"dryRun", dryRun}};
    if (!projectId.isEmpty()) body["projectId"] = json::toStd(projectId);
    const HeaderMap headers = co_await _headers();
    const HttpResponse response = co_await Http::send(http(), "POST", _skillUri({}), headers, json::dump(body));
    if (response.status != 200 && response.status != 201) throw skillError(response, QStringLiteral("Upload failed"));
    co_return json::parseObject(response.body);
  }(std::move(markdown), std::move(projectId), dryRun));
}

}  // namespace hv::ViRoZedi
