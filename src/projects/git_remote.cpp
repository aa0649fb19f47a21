#include "projects/git_remote.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace hv::GitRemote {

namespace {

const QRegularExpression& schemePrefix() {
  static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
  return re;
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress address(host);
  return !address.isNull() && address.isLoopback();
}

}  // namespace

std::optional<QString> refusal(const QString& url) {
  if (url.startsWith(QLatin1Char('-'))) return QStringLiteral("A repository URL cannot start with \"-\".");
  if (url.contains(QStringLiteral("::")))
    return QStringLiteral("This kind of repository URL is not supported (use https, ssh, git or a local path).");
  const auto match = schemePrefix().match(url);
  if (match.hasMatch()) {
    static const QStringList allowed = {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("ssh"),
                                        QStringLiteral("git"), QStringLiteral("file")};
    if (!allowed.contains(match.captured(1).toLower()))
      return QStringLiteral("This kind of repository URL is not supported (use https, ssh, git or a local path).");
  }
  return std::nullopt;
}

QString folderName(const QString& url) {
  static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
  const QStringList pieces = shownForm(url).split(separators, Qt::SkipEmptyParts);
  QString name = pieces.isEmpty() ? QString() : pieces.last();
  if (name.endsWith(QStringLiteral(".git"), Qt::CaseInsensitive)) name.chop(4);
  return name;
}

std::optional<QString> credentialOrigin(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  if (!parsed.isValid() || parsed.host().isEmpty()) return std::nullopt;
  const QString scheme = parsed.scheme().toLower();
  if (scheme != QStringLiteral("https") && !(scheme == QStringLiteral("http") && isLoopbackHost(parsed.host())))
    return std::nullopt;
  QString origin = scheme + QStringLiteral("://") + parsed.host(QUrl::FullyEncoded);
  if (parsed.port() >= 0) origin += QLatin1Char(':') + QString::number(parsed.port());
  return origin + QLatin1Char('/');
}

QMap<QString, QString> credentialEnvironment(const QString& origin, const ViRoZedi::GitCredential& credential) {
  const QByteArray basic = (credential.username + QLatin1Char(':') + credential.password).toUtf8().toBase64();
  return {{QStringLiteral("GIT_CONFIG_COUNT"), QStringLiteral("1")},
          {QStringLiteral("GIT_CONFIG_KEY_0"), QStringLiteral("http.%1.extraHeader").arg(origin)},
          {QStringLiteral("GIT_CONFIG_VALUE_0"), QStringLiteral("Authorization: Basic ") + QString::fromLatin1(basic)}};
}

QString shownForm(const QString& url) {
  const auto scheme = schemePrefix().match(url);
  if (!scheme.hasMatch()) return url;
  QString rest = url.mid(scheme.capturedLength());
  const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) rest.truncate(cut);
  // The user-info ends at the last "@" before the path.
  const qsizetype pathStart = rest.indexOf(QLatin1Char('/'));
  const qsizetype at = rest.left(pathStart < 0 ? rest.size() : pathStart).lastIndexOf(QLatin1Char('@'));
  if (at >= 0) rest.remove(0, at + 1);
  return scheme.captured(0) + rest;
}

std::variant<CloneAddress, QString> cloneAddress(const QString& url) {
  if (auto refused = refusal(url)) return *refused;
  CloneAddress out{.gitUrl = url, .shown = shownForm(url), .credential = std::nullopt};
  const auto scheme = schemePrefix().match(url);
  if (!scheme.hasMatch()) {
    // The scp form ("user@host:path") has no room for a password; "user:secret@host:path"
    // would still be read as one.
    static const QRegularExpression scpPassword(QStringLiteral("^[^/@]*:[^/]*@[^/]*:"));
    if (scpPassword.match(url).hasMatch())
      return QStringLiteral(
          "The address carries a password, which git would keep on its command line where every "
          "local user can read it. Remove the password and use an SSH key instead.");
    return out;
  }
  const QUrl parsed(url);
  if (!parsed.isValid()) return QStringLiteral("The repository URL is not valid.");
  const bool hasUserInfo = !parsed.userInfo().isEmpty();
  if (!hasUserInfo) return out;
  const QString kind = scheme.captured(1).toLower();
  const bool webUrl = kind == QStringLiteral("https") || kind == QStringLiteral("http");
  if (webUrl && credentialOrigin(url)) {
    // The user-info moves off the command line: git gets it as a header, and the clone
    // keeps the address without it.
    out.credential = ViRoZedi::GitCredential{.username = parsed.userName(QUrl::FullyDecoded),
                                             .password = parsed.password(QUrl::FullyDecoded)};
    QUrl clean = parsed;
    clean.setUserInfo(QString());
    out.gitUrl = clean.toString(QUrl::FullyEncoded);
    return out;
  }
  if (webUrl)
    return QStringLiteral(
        "Credentials in a plain http address would travel unencrypted and stay on git's command "
        "line, where every local user can read them. Use https, or remove them.");
  if (!parsed.password().isEmpty())
    return QStringLiteral(
        "The address carries a password, which git would keep on its command line where every "
        "local user can read it. Remove the password and use an SSH key instead.");
  return out;
}

QString redactUserInfo(const QString& text) {
  static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]+@"));
  // A query may carry a token as well ("?access_token=..."): it goes too.
  static const QRegularExpression query(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^\\s'\"?#]*)[?#][^\\s'\"]*"));
  QString out = text;
  out.replace(userInfo, QStringLiteral("\\1***@"));
  out.replace(query, QStringLiteral("\\1"));
  return out;
}

}  // namespace hv::GitRemote
