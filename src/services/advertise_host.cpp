#include "services/advertise_host.h"

#include <QNetworkInterface>
#include <QRegularExpression>

namespace hv {

int advertiseScore(const QString& interfaceName, const QString& address) {
  static const QRegularExpression privateClassB(QStringLiteral("^172\\.(1[6-9]|2[0-9]|3[01])\\."));
  int score = 20;
  if (address.startsWith(QLatin1String("192.168.")))
    score = 40;
  else if (address.startsWith(QLatin1String("10.")))
    score = 30;
  else if (privateClassB.match(address).hasMatch())
    score = 10;  // docker and other local bridges live here: below every other address
  static const char* const kVirtual[] = {"vethernet",  "wsl",      "docker",    "hyper-v",  "vmware",
                                         "virtualbox", "loopback", "tailscale", "zerotier", "vpn"};
  const QString lower = interfaceName.toLower();
  for (const char* v : kVirtual) {
    if (lower.contains(QLatin1String(v))) {
      score -= 100;
      break;
    }
  }
  return score;
}

std::optional<QString> pickAdvertiseAddress(const QList<InterfaceAddresses>& interfaces) {
  std::optional<QString> best;
  int bestScore = -1000;  // any listed address beats having none, even a penalised one
  for (const auto& iface : interfaces) {
    for (const auto& address : iface.addresses) {
      if (address.startsWith(QLatin1String("127.")) || address.startsWith(QLatin1String("169.254."))) continue;
      const int score = advertiseScore(iface.name, address);
      if (score > bestScore) {  // strictly higher: the first listed wins a tie
        bestScore = score;
        best = address;
      }
    }
  }
  return best;
}

QList<InterfaceAddresses> listInterfaceAddresses() {
  QList<InterfaceAddresses> out;
  for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
    InterfaceAddresses entry{iface.name(), {}};
    for (const QNetworkAddressEntry& e : iface.addressEntries()) {
      const QHostAddress ip = e.ip();
      if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isLinkLocal()) continue;
      entry.addresses << ip.toString();
    }
    if (!entry.addresses.isEmpty()) out << entry;
  }
  return out;
}

}  // namespace hv
