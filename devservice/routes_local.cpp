// Local disk: a small sample of what the service created on this machine, and the
// removal of one item at a time.

#include "dev_service.h"

#include <memory>

namespace hv::dev {
namespace {

Json sampleItems() {
  return Json::array({
      {{"name", "hv-build-cache"},
       {"kind", "volume"},
       {"size", "1.2 GB"},
       {"detail", "Build cache of 3 projects"},
       {"reclaimCost", "the next build takes longer"}},
      {{"name", "hv-preview-web"},
       {"kind", "container"},
       {"size", "310 MB"},
       {"detail", "Stopped 2 days ago"},
       {"reclaimCost", ""}},
      {{"name", "hv-test-db"},
       {"kind", "volume"},
       {"size", "86 MB"},
       {"detail", "Test database of Tidepool"},
       {"reclaimCost", "test data is created again"}},
  });
}

void installLocalModule(DevContext& ctx) {
  auto items = std::make_shared<Json>(sampleItems());
  ctx.server.route("GET", "/api/v1/local/footprint", [items](const test::FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    return test::FakeResponse::json(200, Json{{"items", *items},
                                              {"totalBytes", 1'717'986'918},
                                              {"ceilingBytes", 21'474'836'480LL},
                                              {"overCeiling", false}});
  });
  ctx.server.route("POST", "/api/v1/local/reclaim", [items](const test::FakeRequest& r) {
    if (!authorised(r)) return unauthorised();
    const auto body = json::tryParse(r.body);
    if (!body || !body->is_object() || !(*body)["name"].is_string())
      return test::FakeResponse::json(400, Json{{"message", "Bad request"}});
    const std::string name = (*body)["name"].get<std::string>();
    for (auto it = items->begin(); it != items->end(); ++it) {
      if ((*it)["name"] == name) {
        items->erase(it);
        return test::FakeResponse::json(200, Json{{"message", "Removed " + name}});
      }
    }
    return test::FakeResponse::json(404, Json{{"message", "Nothing named " + name}});
  });
}

const bool localRegistered = registerModule("local", installLocalModule);

}  // namespace
}  // namespace hv::dev
