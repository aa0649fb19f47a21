#include "models/note_record.h"

#include "models/wire_values.h"

namespace hv {

NoteItem NoteItem::fromJson(const Json& object) {
  json::requireObject(object, "note item");
  NoteItem item;
  item.label = json::optText(object, "label");
  item.value = json::text(object, "value");
  item.obscured = json::boolean(object, "obscured");
  item.copyable = json::boolean(object, "copyable");
  return item;
}

Json NoteItem::toJson() const {
  Json out = Json::object();
  wire::putOptional(out, "label", label);
  out["value"] = json::toStd(value);
  out["obscured"] = obscured;
  out["copyable"] = copyable;
  return out;
}

NoteRecord NoteRecord::fromJson(const Json& object) {
  json::requireObject(object, "note");
  NoteRecord note;
  note.noteId = json::text(object, "noteId");
  note.userId = json::text(object, "userId");
  note.title = json::text(object, "title");
  note.filename = json::text(object, "filename");
  note.items = wire::records<NoteItem>(object, "items");
  note.tags = json::textList(object, "tags");
  if (auto created = wire::optEpochMillis(object, "createdAt")) note.createdAt = *created;
  note.projectId = json::optText(object, "projectId");
  note.summarised = json::optBool(object, "summarised");
  note.summaryError = json::optText(object, "summaryError");
  return note;
}

NoteRecord NoteRecord::normalize() const {
  if (items.size() != 1) return *this;
  const NoteItem& only = items.front();
  if (only.label.has_value() || only.obscured || only.copyable) return *this;
  const QString raw = only.value.trimmed();
  if (!raw.startsWith(QLatin1Char('{'))) return *this;

  const auto decoded = json::tryParse(raw.toUtf8());
  if (!decoded || !decoded->is_object()) return *this;
  try {
    QList<NoteItem> decodedItems = wire::records<NoteItem>(*decoded, "items");
    if (decodedItems.isEmpty()) return *this;
    const QString decodedTitle = json::text(*decoded, "title").trimmed();
    const QStringList decodedTags = json::textList(*decoded, "tags");

    NoteRecord repaired = *this;
    repaired.items = std::move(decodedItems);
    if (!decodedTitle.isEmpty()) repaired.title = decodedTitle;
    if (!decodedTags.isEmpty()) repaired.tags = decodedTags;
    return repaired;
  } catch (const JsonFormatError&) {
    return *this;
  }
}

}  // namespace hv
