#include "settings/endpoint_risk_check.h"

#include <QHostAddress>
#include <QUrl>

namespace hv {

std::optional<std::array<int, 4>> EndpointRiskCheck::_ipv4(const QString& host) {
  const QStringList parts = host.split(u'.');
  if (parts.size() != 4) return std::nullopt;
  std::array<int, 4> out{};
  for (int i = 0; i < 4; ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() || p.size() > 3) return std::nullopt;
    for (QChar c : p)
      if (c < u'0' || c > u'9') return std::nullopt;
    const int v = p.toInt();
    if (v > 255) return std::nullopt;
    out[size_t(i)] = v;
  }
  return out;
}

EndpointRisk EndpointRiskCheck::ofIpv4(const std::array<int, 4>& p) {
  const int a = p[0], b = p[1];
  if (a == 127) return EndpointRisk::loopback;
  if (a == 10) return EndpointRisk::privateNetwork;
  if (a == 192 && b == 168) return EndpointRisk::privateNetwork;
  if (a == 172 && b >= 16 && b <= 31) return EndpointRisk::privateNetwork;
  if (a == 169 && b == 254) return EndpointRisk::privateNetwork;
  if (a == 100 && b >= 64 && b <= 127) return EndpointRisk::privateNetwork;
  return EndpointRisk::publicInternet;
}

EndpointRisk EndpointRiskCheck::assess(const QString& url) {
  const QString text = url.trimmed();
  if (text.isEmpty()) return EndpointRisk::secure;
  const QUrl uri(text, QUrl::StrictMode);
  if (!uri.isValid()) return EndpointRisk::secure;
  if (uri.scheme().isEmpty()) return EndpointRisk::secure;
  if (uri.scheme().toLower() != QLatin1String("http")) return EndpointRisk::secure;
  // QUrl gives the host without user information, brackets or port.
  const QString host = uri.host(QUrl::FullyDecoded).toLower();
  if (host.isEmpty()) return EndpointRisk::secure;
  if (host == QLatin1String("localhost") || host == QLatin1String("::1") || host.endsWith(QLatin1String(".localhost")))
    return EndpointRisk::loopback;
  if (const auto parts = _ipv4(host)) return ofIpv4(*parts);

  // An IPv6 literal is judged by its range, not as a dot-less name: a global address is as
  // public as any other. One that carries an IPv4 address follows the IPv4 rules.
  if (host.contains(u':')) {
    const QHostAddress address(host);
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
      bool mapped = false;
      const quint32 v4 = address.toIPv4Address(&mapped);
      if (mapped) return ofIpv4({int(v4 >> 24), int((v4 >> 16) & 0xff), int((v4 >> 8) & 0xff), int(v4 & 0xff)});
      if (address.isLoopback()) return EndpointRisk::loopback;
      const Q_IPV6ADDR raw = address.toIPv6Address();
      const bool linkLocal = raw[0] == 0xfe && (raw[1] & 0xc0) == 0x80;  // fe80::/10
      const bool siteLocal = raw[0] == 0xfe && (raw[1] & 0xc0) == 0xc0;  // fec0::/10
      const bool uniqueLocal = (raw[0] & 0xfe) == 0xfc;                  // fc00::/7
      if (linkLocal || siteLocal || uniqueLocal) return EndpointRisk::privateNetwork;
      return EndpointRisk::publicInternet;
    }
    return EndpointRisk::privateNetwork;
  }

  // A single label of digits is an IPv4 address written as one number (http://2130706433/
  // is 127.0.0.1 to the HTTP client), not a machine name.
  if (!host.contains(u'.')) {
    bool isNumber = false;
    const qulonglong n = host.toULongLong(&isNumber, 10);
    if (isNumber && n <= 0xffffffffULL)
      return ofIpv4({int(n >> 24), int((n >> 16) & 0xff), int((n >> 8) & 0xff), int(n & 0xff)});
    if (isNumber) return EndpointRisk::publicInternet;
    return EndpointRisk::privateNetwork;
  }
  for (const char* suffix : {".local", ".internal", ".lan", ".home.arpa"})
    if (host.endsWith(QLatin1String(suffix))) return EndpointRisk::privateNetwork;
  return EndpointRisk::publicInternet;
}

}  // namespace hv
