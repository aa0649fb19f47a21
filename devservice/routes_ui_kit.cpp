// UI blocks in answers: a few generated pictures under "/dev-images/<name>.png" (and one
// that is always missing), and the block the chat's "/demo-ui" answer carries.

#include "dev_service.h"
#include "dev_ui_kit_demo.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace hv::dev {

Json demoUiBlock(const QString& baseUrl) {
  const auto image = [&](const char* name) { return (baseUrl + "/dev-images/" + name + ".png").toStdString(); };
  return {{"__type", "hv_ui"},
          {"widget", "column"},
          {"gap", 10},
          {"children",
           Json::array(
               {{{"widget", "text"}, {"style", "headline"}, {"content", "Plan a weekend"}},
                {{"widget", "row"},
                 {"wrap", true},
                 {"gap", 6},
                 {"children", Json::array({{{"widget", "badge"}, {"label", "Draft"}, {"color", "info"}},
                                           {{"widget", "badge"}, {"label", "3 places"}, {"color", "success"}}})}},
                {{"widget", "card"},
                 {"title", "Where to?"},
                 {"children",
                  Json::array({{{"widget", "chip_group"},
                                {"id", "place"},
                                {"options", Json::array({"Coast", "Mountains", "City"})},
                                {"multiSelect", false},
                                {"onSubmit", "send_template:Plan a weekend at the {place} for {days} days"}}})}},
                {{"widget", "slider"},
                 {"id", "days"},
                 {"label", "Days"},
                 {"min", 1},
                 {"max", 4},
                 {"value", 2},
                 {"step", 1}},
                {{"widget", "divider"}},
                {{"widget", "image_grid"},
                 {"tileSize", 120},
                 {"aspect", 1.3},
                 {"images", Json::array({{{"url", image("coast")}, {"caption", "Coast at dusk"}},
                                         {{"url", image("mountains")}, {"caption", "Ridge trail"}},
                                         {{"url", image("city")}},
                                         {{"url", image("missing")}, {"caption", "Never arrives"}}})}},
                {{"widget", "image"}, {"url", image("panorama")}, {"caption", "The old town"}, {"height", 140}},
                {{"widget", "button_row"},
                 {"wrap", true},
                 {"children",
                  Json::array(
                      {{{"widget", "button"}, {"label", "Ask for ideas"}, {"action", "send:Any ideas for a weekend?"}},
                       {{"widget", "button"},
                        {"label", "Not now"},
                        {"variant", "secondary"},
                        {"action", "dismiss"}}})}}})}};
}

namespace {

QByteArray picture(const QString& name) {
  struct Look {
    const char* name;
    QSize size;
    QColor from, to;
  };
  static const Look looks[] = {{"coast", {480, 360}, QColor(30, 80, 160), QColor(240, 160, 60)},
                               {"mountains", {360, 480}, QColor(40, 110, 80), QColor(210, 225, 140)},
                               {"city", {480, 480}, QColor(110, 60, 150), QColor(250, 130, 140)},
                               {"panorama", {900, 300}, QColor(20, 40, 70), QColor(90, 170, 210)}};
  for (const Look& look : looks) {
    if (name != QLatin1String(look.name)) continue;
    QImage image(look.size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, look.size.width(), look.size.height());
    gradient.setColorAt(0, look.from);
    gradient.setColorAt(1, look.to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 4));
    painter.drawEllipse(image.rect().center(), look.size.height() / 5, look.size.height() / 5);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
  }
  return {};
}

void installUiKitModule(DevContext& ctx) {
  ctx.server.route("GET", "/dev-images/{name}", [](const test::FakeRequest& r) {
    QString name = r.params.value(QStringLiteral("name"));
    name.chop(name.endsWith(QLatin1String(".png")) ? 4 : 0);
    const QByteArray bytes = picture(name);
    if (bytes.isEmpty()) return test::FakeResponse::json(404, Json{{"message", "No such image"}});
    return test::FakeResponse::text(200, bytes, "image/png");
  });
}

const bool uiKitRegistered = registerModule("ui_kit", installUiKitModule);

}  // namespace
}  // namespace hv::dev
