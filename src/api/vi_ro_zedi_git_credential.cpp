#include "api/vi_ro_zedi_git_credential.h"

#include "models/wire_values.h"

#include <QNetworkAccessManager>

namespace hv::ViRoZedi {

Json GitCredential::toJson() const {
  return Json{{"username", json::toStd(username)}, {"password", json::toStd(password)}};
}

QCoro::Task<std::optional<GitCredential>> getGitCredential(QString host, QString protocol, QString projectId,
                                                           QString path) {
  try {
    Json body = {{"host", json::toStd(host)}, {"protocol", json::toStd(protocol)}};
    if (!path.isEmpty()) body["path"] = json::toStd(path);
    if (!projectId.isEmpty()) body["projectId"] = json::toStd(projectId);
    const HeaderMap headers = co_await _headers();
    // A connection of its own: the bridge may ask while the shared client is busy.
    QNetworkAccessManager nam;
    const HttpResponse response = co_await Http::send(
        nam, "POST", apiUri(QStringLiteral("/integration/git-credential")), headers, json::dump(body));
    if (response.status != 200 || response.body.isEmpty()) co_return std::nullopt;
    const Json reply = json::parseObject(response.body);
    const auto passwordIt = reply.find("password");
    const QString password =
        (passwordIt == reply.end() || passwordIt->is_null()) ? QString() : wire::textOf(*passwordIt);
    if (password.isEmpty()) co_return std::nullopt;
    const auto userIt = reply.find("username");
    const QString username =
        (userIt == reply.end() || userIt->is_null()) ? QStringLiteral("x-access-token") : wire::textOf(*userIt);
    co_return GitCredential{username, password};
  } catch (...) {
    // Deliberately silent: a failure text could echo the credential.
    co_return std::nullopt;
  }
}

}  // namespace hv::ViRoZedi
