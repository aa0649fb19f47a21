#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

/// The IPv4 addresses of one network interface, as listed by the system.
struct InterfaceAddresses {
  QString name;
  QStringList addresses;
};

/// How well an address suits being advertised to a service on the LAN: 192.168.x
/// beats 10.x beats other addresses beats 172.16–31.x (usually container bridges);
/// an interface whose name marks it as virtual or a tunnel loses 100.
[[nodiscard]] int advertiseScore(const QString& interfaceName, const QString& address);

/// The best address to advertise, in listing order on ties; loopback and
/// link-local (169.254.x) addresses are never chosen. None when nothing is listed.
[[nodiscard]] std::optional<QString> pickAdvertiseAddress(const QList<InterfaceAddresses>& interfaces);

/// The IPv4 addresses of this machine's interfaces, without loopback and link-local ones.
[[nodiscard]] QList<InterfaceAddresses> listInterfaceAddresses();

}  // namespace hv
