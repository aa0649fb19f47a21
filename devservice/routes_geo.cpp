// Public IP-geolocation stand-ins: one route per answer form the client understands,
// tried by the app in the order a, b, c. All place the machine in the same city.

#include "dev_service.h"

namespace hv::dev {
namespace {

void installGeoModule(DevContext& ctx) {
  // Reports success explicitly, numbers for the coordinates.
  ctx.server.route("GET", "/geo/a", [](const test::FakeRequest&) {
    return test::FakeResponse::json(200, Json{{"status", "success"},
                                              {"country", "Portugal"},
                                              {"countryCode", "PT"},
                                              {"city", "Lisbon"},
                                              {"lat", 38.7223},
                                              {"lon", -9.1393}});
  });
  // Coordinates as one "lat,lon" text.
  ctx.server.route("GET", "/geo/b", [](const test::FakeRequest&) {
    return test::FakeResponse::json(200, Json{{"ip", "192.0.2.10"},
                                              {"city", "Lisbon"},
                                              {"country", "Portugal"},
                                              {"country_code", "PT"},
                                              {"loc", "38.7223,-9.1393"}});
  });
  // Country under "country_name".
  ctx.server.route("GET", "/geo/c", [](const test::FakeRequest&) {
    return test::FakeResponse::json(200, Json{{"city", "Lisbon"},
                                              {"country_name", "Portugal"},
                                              {"country_code", "PT"},
                                              {"latitude", 38.7223},
                                              {"longitude", -9.1393}});
  });
}

const bool geoRegistered = registerModule("geo", installGeoModule);

}  // namespace
}  // namespace hv::dev
