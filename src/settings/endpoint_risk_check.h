#pragma once

#include <QString>

#include <array>
#include <optional>

namespace hv {

/// How exposed plain-text traffic to an inference URL would be.
enum class EndpointRisk {
  secure,          ///< an encrypted scheme, or nothing that can be judged
  loopback,        ///< plain HTTP to this machine
  privateNetwork,  ///< plain HTTP to a local or private network
  publicInternet,  ///< plain HTTP to anything else
};

/// Classifies an inference URL by its text alone: it resolves no names and opens no
/// connection.
class EndpointRiskCheck {
 public:
  /// Never fails; blank, unparsable, scheme-less and non-http texts are secure.
  [[nodiscard]] static EndpointRisk assess(const QString& url);
  /// The four parts of a dotted IPv4 address ("a.b.c.d", each 0-255), or none.
  [[nodiscard]] static std::optional<std::array<int, 4>> _ipv4(const QString& host);

 private:
  [[nodiscard]] static EndpointRisk ofIpv4(const std::array<int, 4>& parts);
};

}  // namespace hv
