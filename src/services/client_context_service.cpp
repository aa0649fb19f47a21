#include "services/client_context_service.h"

#include "api/vi_ro_zedi.h"
#include "config/env.h"
#include "core/log.h"
#include "core/private_log.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include "platform/tls_gate.h"

#include <coroutine>
#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>

namespace hv {

namespace {

constexpr const char* kClientContextServiceTag = "ClientContextService";
constexpr const char* kUserAgent = "Halvenor-Chat/1.0.0";

QString coordinate(double value) { return QString::number(value, 'f', 4); }

QString optCoordinate(const Json& body, std::string_view key) {
  const auto v = json::optNumber(body, key);
  return v ? coordinate(*v) : QString();
}

/// A one-time gate a coroutine waits on. open() resumes the waiter right away, so a
/// ManualClock advance (or a network answer) runs the code after the wait before it returns.
class Latch {
 public:
  void open() {
    if (open_) return;
    open_ = true;
    if (waiter_) std::exchange(waiter_, {}).resume();
  }
  auto operator co_await() {
    struct Awaiter {
      Latch& latch;
      bool await_ready() const noexcept { return latch.open_; }
      void await_suspend(std::coroutine_handle<> h) noexcept { latch.waiter_ = h; }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

 private:
  bool open_ = false;
  std::coroutine_handle<> waiter_;
};

/// One geolocation service as tried in turn.
struct GeoService {
  QUrl url;
  GeoAnswerForm form;
  QString label;
};

/// Tries the geolocation services one after another, each limited to 5 s, and reports
/// the first usable location (or none) once. Owned by the service: destroying it
/// aborts the request in flight and cancels its timer.
class GeoLookup : public QObject {
 public:
  using Done = std::function<void(std::optional<GeoLocation>)>;

  GeoLookup(QNetworkAccessManager& http, Clock& clock, QList<GeoService> services, Done done, QObject* parent)
      : QObject(parent), http_(http), clock_(clock), services_(std::move(services)), done_(std::move(done)) {}

  void start() {
    hvLog(kClientContextServiceTag) << "Attempting IP-based geolocation...";
    tryNext();
  }

 private:
  void tryNext() {
    if (index_ >= services_.size()) {
      hvLog(kClientContextServiceTag) << "All IP geolocation APIs failed or returned no data";
      finish(std::nullopt);
      return;
    }
    const GeoService& service = services_.at(index_);
    hvLog(kClientContextServiceTag) << "Trying " << service.label << "...";
    QUrl url = service.url;
    if (service.form == GeoAnswerForm::statusWithLatLon)
      url.setQuery(QStringLiteral("fields=country,countryCode,city,lat,lon"));
    const bool userAgent = service.form != GeoAnswerForm::countryName;
    // Over TLS the request waits for the process's trusted roots.
    TlsGate::whenReady(url, this, [this, url, userAgent] { request(url, userAgent); });
  }

  void request(const QUrl& url, bool userAgent) {
    QNetworkRequest request(url);
    if (userAgent) request.setRawHeader("User-Agent", kUserAgent);
    reply_ = http_.get(request);
    reply_->setParent(this);
    connect(reply_, &QNetworkReply::finished, this, [this] { onFinished(); });
    timeout_ = clock_.singleShot(ClientContextService::kGeoRequestCapMs, this,
                                 [this] { fail(QStringLiteral("timed out after 5 s")); });
  }

  void onFinished() {
    timeout_.cancel();
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    reply->deleteLater();
    const GeoService& service = services_.at(index_);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
      fail(reply->errorString());
      return;
    }
    std::optional<GeoLocation> location;
    try {
      const Json body = json::parseObject(reply->readAll());
      if (status.toInt() == 200) location = readGeoAnswer(service.form, body);
    } catch (const std::exception& e) {
      fail(QString::fromUtf8(e.what()));
      return;
    }
    if (!location) {
      hvLog(kClientContextServiceTag) << service.label << " gave no location (status " << status.toInt() << ")";
      ++index_;
      tryNext();
      return;
    }
    hvLog(kClientContextServiceTag) << "IP geolocation (" << service.label << ") successful";
    hvPrivateLog(kClientContextServiceTag)
        << "IP geolocation (" << service.label << ") successful: " << location->city << ", " << location->country;
    finish(location);
  }

  void fail(const QString& error) {
    timeout_.cancel();
    if (QNetworkReply* reply = std::exchange(reply_, nullptr)) {
      reply->disconnect(this);
      reply->abort();
      reply->deleteLater();
    }
    hvLog(kClientContextServiceTag) << services_.at(index_).label << " failed: " << error;
    ++index_;
    tryNext();
  }

  void finish(std::optional<GeoLocation> location) {
    if (done_) std::exchange(done_, {})(std::move(location));
    deleteLater();
  }

  QNetworkAccessManager& http_;
  Clock& clock_;
  QList<GeoService> services_;
  Done done_;
  qsizetype index_ = 0;
  QNetworkReply* reply_ = nullptr;
  TimerHandle timeout_;
};

QString labelOf(const QUrl& url) {
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return url.host() + path;
}

}  // namespace

std::optional<GeoLocation> readGeoAnswer(GeoAnswerForm form, const Json& body) {
  json::requireObject(body, "geolocation answer");
  GeoLocation loc;
  loc.city = json::text(body, "city");
  switch (form) {
    case GeoAnswerForm::statusWithLatLon: {
      if (json::text(body, "status") != QLatin1String("success")) return std::nullopt;
      loc.country = json::text(body, "country");
      loc.countryCode = json::text(body, "countryCode");
      loc.latitude = optCoordinate(body, "lat");
      loc.longitude = optCoordinate(body, "lon");
      break;
    }
    case GeoAnswerForm::locText: {
      loc.country = json::text(body, "country");
      loc.countryCode = json::text(body, "country_code");
      const QString pair = json::text(body, "loc");
      const QStringList parts = pair.split(QLatin1Char(','));
      if (pair.contains(QLatin1Char(',')) && parts.size() == 2) {
        loc.latitude = parts.at(0).trimmed();
        loc.longitude = parts.at(1).trimmed();
      }
      break;
    }
    case GeoAnswerForm::countryName: {
      loc.country = json::text(body, "country_name");
      loc.countryCode = json::text(body, "country_code");
      loc.latitude = optCoordinate(body, "latitude");
      loc.longitude = optCoordinate(body, "longitude");
      break;
    }
  }
  if (loc.city.isEmpty() && loc.country.isEmpty()) return std::nullopt;
  return loc;
}

QString formatUtcOffset(int offsetSeconds) {
  const int minutes = std::abs(offsetSeconds) / 60;
  return QStringLiteral("UTC%1%2:%3")
      .arg(offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

ClientContextService::ClientContextService(ClientContextOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : Clock::system()),
      http_(options_.http ? *options_.http : ViRoZedi::http()) {}

ClientContextService::~ClientContextService() = default;

ClientContextService& ClientContextService::instance() {
  static ClientContextService* service = new ClientContextService();  // lives until the process ends
  return *service;
}

std::optional<QString> ClientContextService::detectTimezone() const {
  try {
    QFile file(options_.timezoneFile);
    if (file.exists()) {
      if (file.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(file.readAll()).trimmed();
        if (!name.isEmpty()) {
          hvLog(kClientContextServiceTag) << "Timezone (from " << options_.timezoneFile << "): " << name;
          return name;
        }
      } else {
        hvLog(kClientContextServiceTag) << "Could not read " << options_.timezoneFile << ": " << file.errorString();
      }
    }
    const QString offset = formatUtcOffset(clock_.now().offsetFromUtc());
    hvLog(kClientContextServiceTag) << "Timezone (UTC offset): " << offset;
    return offset;
  } catch (const std::exception& e) {
    hvLog(kClientContextServiceTag) << "Error detecting timezone: " << e.what();
    return std::nullopt;
  }
}

std::optional<QString> ClientContextService::detectLocale() const {
  // The formatting locale of the program; "C" (nothing chosen) reads as en_US.
  QString name = QLocale().name();
  if (name.isEmpty() || name == QLatin1String("C")) name = QStringLiteral("en_US");
  name.replace(QLatin1Char('_'), QLatin1Char('-'));
  hvLog(kClientContextServiceTag) << "Locale: " << name;
  return name;
}

std::optional<QString> ClientContextService::detectAppVersion() const {
  QString version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = AppConfig::displayVersion();
  version = version.section(QLatin1Char('+'), 0, 0);  // without the build number
  hvLog(kClientContextServiceTag) << "App version: " << version;
  return version;
}

QCoro::Task<ClientContext> ClientContextService::buildAndCacheContext() {
  hvLog(kClientContextServiceTag) << "Building client context...";
  QPointer<ClientContextService> self(this);
  ClientContext context;
  try {
    // The local lookups answer at once; only the location waits on the network.
    context.platform = QStringLiteral("linux");
    context.timezone = detectTimezone();
    context.locale = detectLocale();
    context.appVersion = detectAppVersion();
    // Start-up does not wait for the location: until it arrives the chat sends the
    // local half.
    cachedContext_ = context;

    hvLog(kClientContextServiceTag) << "GPS not available on this platform, trying IP geolocation...";
    QList<GeoService> services;
    const QStringList urls = Env::geolocationUrls();
    const GeoAnswerForm forms[] = {GeoAnswerForm::statusWithLatLon, GeoAnswerForm::locText, GeoAnswerForm::countryName};
    for (int i = 0; i < urls.size() && i < 3; ++i) {
      const QUrl url(urls.at(i).trimmed());
      services.push_back({url, forms[i], labelOf(url)});
    }

    // Both the lookup and the cap report through `arrived`; whichever comes first wins
    // and the other is ignored (a late lookup finishes unheard).
    struct Outcome {
      bool settled = false;
      bool timedOut = false;
      std::optional<GeoLocation> location;
      Latch arrived;
    };
    auto outcome = std::make_shared<Outcome>();
    std::weak_ptr<Outcome> weak = outcome;
    auto* lookup = new GeoLookup(
        http_, clock_, std::move(services),
        [weak](std::optional<GeoLocation> location) {
          auto o = weak.lock();
          if (!o || o->settled) return;
          o->settled = true;
          o->location = std::move(location);
          o->arrived.open();
        },
        this);
    TimerHandle cap = clock_.singleShot(kBuildCapMs, this, [weak] {
      auto o = weak.lock();
      if (!o || o->settled) return;
      o->settled = true;
      o->timedOut = true;
      o->arrived.open();
    });
    lookup->start();
    co_await outcome->arrived;
    cap.cancel();
    if (!self) co_return context;

    if (outcome->timedOut) {
      hvLog(kClientContextServiceTag) << "Context build timed out, using defaults";
    } else if (outcome->location) {
      const GeoLocation& loc = *outcome->location;
      context.city = loc.city;
      context.country = loc.country;
      context.countryCode = loc.countryCode;
      context.latitude = loc.latitude;
      context.longitude = loc.longitude;
    }
    cachedContext_ = context;
    // The context names the user's city and country: the whole of it is private.
    hvLog(kClientContextServiceTag) << "Context built";
    hvPrivateLog(kClientContextServiceTag) << "Context built: " << context.toString();
    co_return context;
  } catch (const std::exception& e) {
    hvLog(kClientContextServiceTag) << "Error building context: " << e.what();
  }
  if (self) cachedContext_ = ClientContext{};
  co_return ClientContext{};
}

}  // namespace hv
