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
  const QStringList pieces = url.split(separators, Qt::SkipEmptyParts);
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

QString redactUserInfo(const QString& text) {
  static const QRegularExpression userInfo(QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]+@"));
  QString out = text;
  out.replace(userInfo, QStringLiteral("\\1***@"));
  return out;
}

}  // namespace hv::GitRemote
