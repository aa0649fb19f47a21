#include "models/project_context_ref.h"

#include "core/log.h"

#include <QMimeData>

namespace hv {

Json ProjectContextRef::toJson() const {
  Json out = Json::object();
  out["type"] = json::toStd(type);
  out["id"] = json::toStd(id);
  out["title"] = json::toStd(title);
  return out;
}

ContextRefIcon ProjectContextRef::icon() const {
  static const QHash<QString, ContextRefIcon> kIcons = {
      {QStringLiteral("LOG"), ContextRefIcon::Receipt},
      {QStringLiteral("PLAN"), ContextRefIcon::Map},
      {QStringLiteral("TASK"), ContextRefIcon::CheckCircle},
      {QStringLiteral("DECISION"), ContextRefIcon::LightbulbOutline},
      {QStringLiteral("NOTE"), ContextRefIcon::StickyNote},
      {QStringLiteral("SESSION"), ContextRefIcon::ChatBubble},
      {QStringLiteral("MEETING"), ContextRefIcon::Forum},
      {QStringLiteral("VISION"), ContextRefIcon::Lightbulb},
      {QStringLiteral("SCOPE"), ContextRefIcon::Rule},
      {QStringLiteral("MILESTONE"), ContextRefIcon::Flag},
      {QStringLiteral("BRAINSTORM"), ContextRefIcon::BubbleChart},
      {QStringLiteral("FILE"), ContextRefIcon::Document},
      {QStringLiteral("FOLDER"), ContextRefIcon::Folder},
  };
  return kIcons.value(type.toUpper(), ContextRefIcon::PaperClip);
}

void setContextRefPayload(QMimeData& data, const ProjectContextRef& ref) {
  data.setData(kContextRefMime, QByteArray::fromStdString(ref.toJson().dump()));
}

std::optional<ProjectContextRef> contextRefPayload(const QMimeData* data) {
  if (data == nullptr || !data->hasFormat(kContextRefMime)) return std::nullopt;
  try {
    const Json j = json::parseObject(data->data(kContextRefMime));
    return ProjectContextRef{json::requireText(j, "type"), json::requireText(j, "id"),
                             json::optText(j, "title").value_or(QString())};
  } catch (const std::exception& e) {
    hvLog("ContextRef") << "dragged reference unreadable: " << e.what();
    return std::nullopt;
  }
}

}  // namespace hv
