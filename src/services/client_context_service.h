#pragma once

#include "core/json.h"
#include "services/client_context.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;

namespace hv {

class Clock;

/// A coarse location as a public IP-geolocation service reports it. A text the
/// service left out is empty.
struct GeoLocation {
  QString city;
  QString country;
  QString countryCode;
  QString latitude;
  QString longitude;
  bool operator==(const GeoLocation&) const = default;
};

/// The answer forms of the three geolocation services, in the order they are tried.
enum class GeoAnswerForm {
  /// "status" must be "success"; "city", "country", "countryCode"; numbers "lat", "lon".
  statusWithLatLon,
  /// "city", "country", "country_code"; text "loc" holding "latitude,longitude".
  locText,
  /// "city", "country_name", "country_code"; numbers "latitude", "longitude".
  countryName,
};

/// Reads one geolocation answer. Nothing when the service gives no usable location
/// (the first form not reporting success, or neither city nor country). A body that is
/// not an object or a field of the wrong type throws JsonFormatError. Coordinates are
/// written with exactly four decimals.
[[nodiscard]] std::optional<GeoLocation> readGeoAnswer(GeoAnswerForm form, const Json& body);

/// "UTC" then the sign ("+" also for zero), the whole hours and the remaining minutes of
/// the offset, each as two digits: UTC+05:30, UTC-03:30, UTC+00:00.
[[nodiscard]] QString formatUtcOffset(int offsetSeconds);

/// Collaborators of ClientContextService; the defaults are the real ones.
struct ClientContextOptions {
  /// Drives the time-outs; the system clock when null. Must outlive the service.
  Clock* clock = nullptr;
  /// The HTTP client of the lookups; the backend client's when null.
  QNetworkAccessManager* http = nullptr;
  /// The distribution's time-zone name file.
  QString timezoneFile = QStringLiteral("/etc/timezone");
};

/// Gathers the machine half of the client context once at start and keeps it.
///
/// The build never fails and never takes more than 10 s: the location comes from
/// public IP-geolocation services tried one after another (5 s each), and whatever has
/// not answered when the 10 s run out is left out.
class ClientContextService : public QObject {
 public:
  explicit ClientContextService(ClientContextOptions options = {}, QObject* parent = nullptr);
  ~ClientContextService() override;

  /// The process-wide instance.
  static ClientContextService& instance();

  /// The context of the last build: its local half (platform, zone, locale, version) as
  /// soon as the build has begun, the location added when the lookup ends. None before.
  [[nodiscard]] const std::optional<ClientContext>& cachedContext() const { return cachedContext_; }

  /// Gathers the machine half, caches it and returns it. Never throws. The local half
  /// is cached before the location lookup is awaited, so nobody needs to wait for it.
  QCoro::Task<ClientContext> buildAndCacheContext();

  /// Cap of the whole build, and of each geolocation request.
  static constexpr qint64 kBuildCapMs = 10'000;
  static constexpr qint64 kGeoRequestCapMs = 5'000;

 private:
  [[nodiscard]] std::optional<QString> detectTimezone() const;
  [[nodiscard]] std::optional<QString> detectLocale() const;
  [[nodiscard]] std::optional<QString> detectAppVersion() const;

  ClientContextOptions options_;
  Clock& clock_;
  QNetworkAccessManager& http_;
  std::optional<ClientContext> cachedContext_;
};

}  // namespace hv
