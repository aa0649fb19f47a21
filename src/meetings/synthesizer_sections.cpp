#include "meetings/synthesizer_sections.h"

#include <array>

namespace hv::synthesizer {

namespace {

struct SynthMarker {
  QLatin1String text;
  _SectionType type;
};

constexpr std::array<SynthMarker, 6> kSynthMarkers{{
    {QLatin1String("**propose-plans**"), _SectionType::plans},
    {QLatin1String("**create-tasks**"), _SectionType::tasks},
    {QLatin1String("**append-decisions**"), _SectionType::decisions},
    {QLatin1String("**create-notes**"), _SectionType::notes},
    {QLatin1String("**write-micro-log**"), _SectionType::microLog},
    {QLatin1String("**log-summary**"), _SectionType::microLog},
}};

const QLatin1String kFence("```");

struct FoundMarker {
  qsizetype at = -1;
  qsizetype length = 0;
  _SectionType type = _SectionType::microLog;
};

/// The marker that starts at `at`, if one does.
const SynthMarker* markerAt(const QString& text, qsizetype at) {
  const QStringView rest = QStringView(text).mid(at);
  for (const SynthMarker& m : kSynthMarkers)
    if (rest.startsWith(m.text)) return &m;
  return nullptr;
}

/// Every marker, left to right and not overlapping. Markers all start with "**" followed
/// by a lower-case letter, so only those places are tried.
QList<FoundMarker> findMarkers(const QString& text) {
  QList<FoundMarker> out;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(QLatin1String("**"), from);
    if (at < 0) break;
    if (const SynthMarker* m = markerAt(text, at)) {
      out.push_back({at, m->text.size(), m->type});
      from = at + m->text.size();
    } else {
      from = at + 1;
    }
  }
  return out;
}

/// Takes every "```" and the lower-case tag after it (with at most one line feed) out.
QString withoutFences(const QString& body) {
  QString out;
  out.reserve(body.size());
  qsizetype i = 0;
  while (i < body.size()) {
    const qsizetype at = body.indexOf(kFence, i);
    if (at < 0) {
      out += QStringView(body).mid(i);
      break;
    }
    out += QStringView(body).mid(i, at - i);
    qsizetype j = at + kFence.size();
    while (j < body.size() && body[j] >= u'a' && body[j] <= u'z') ++j;
    if (j < body.size() && body[j] == u'\n') ++j;
    i = j;
  }
  return out;
}

/// The JSON text of a list section: the inside of its first fenced block ("```",
/// optionally "json", white space, then the shortest run up to the next "```"), else the
/// whole body.
QString jsonTextOf(const QString& body) {
  const qsizetype open = body.indexOf(kFence);
  if (open < 0) return body;
  qsizetype p = open + kFence.size();
  if (QStringView(body).mid(p).startsWith(QLatin1String("json"))) p += 4;
  while (p < body.size() && body[p].isSpace()) ++p;
  // Without a closing fence after the first one there is none after a later one either.
  const qsizetype close = body.indexOf(kFence, p);
  if (close < 0) return body;
  return body.mid(p, close - p);
}

QList<Json> itemsOf(const QString& jsonText) {
  const QString trimmed = jsonText.trimmed();
  const std::optional<Json> parsed = json::tryParse(trimmed.toUtf8());
  if (!parsed) return {Json{{"text", json::toStd(trimmed)}}};
  const Json* list = nullptr;
  if (parsed->is_array()) {
    list = &*parsed;
  } else if (parsed->is_object()) {
    for (auto it = parsed->begin(); it != parsed->end(); ++it) {
      if (!it.value().is_array()) continue;
      if (!it.key().empty()) list = &it.value();
      break;
    }
  }
  QList<Json> items;
  if (!list) return items;
  items.reserve(static_cast<qsizetype>(list->size()));
  for (const Json& element : *list) {
    if (element.is_object()) {
      items.push_back(element);
    } else if (!element.is_null()) {
      // A list of plain values (objectives written as strings, say) reads as text items,
      // which every section's row can show.
      items.push_back(Json{{"text", json::toStd(_textForm(element))}});
    }
  }
  return items;
}

}  // namespace

bool matches(const QString& text) {
  for (const SynthMarker& m : kSynthMarkers)
    if (text.contains(m.text)) return true;
  return false;
}

QList<_SynthSection> _parseSections(const QString& text) {
  const QList<FoundMarker> markers = findMarkers(text);
  QList<_SynthSection> sections;
  sections.reserve(markers.size());
  for (qsizetype i = 0; i < markers.size(); ++i) {
    const qsizetype start = markers[i].at + markers[i].length;
    const qsizetype end = i + 1 < markers.size() ? markers[i + 1].at : text.size();
    const QString body = text.mid(start, end - start).trimmed();
    _SynthSection section;
    section.type = markers[i].type;
    if (section.type == _SectionType::microLog) {
      section.raw = withoutFences(body).trimmed();
    } else {
      section.raw = jsonTextOf(body);
      section.items = itemsOf(section.raw);
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

QString _textForm(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return json::toQ(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
      return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
      return QString::number(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return QString::number(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return QString::fromUtf8(json::dump(value));
    case Json::value_t::array: {
      QStringList parts;
      for (const Json& e : value) parts << _textForm(e);
      return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Json::value_t::object: {
      QStringList parts;
      for (auto it = value.begin(); it != value.end(); ++it)
        parts << json::toQ(it.key()) + QStringLiteral(": ") + _textForm(it.value());
      return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    case Json::value_t::null:
      return QStringLiteral("null");
    default:
      return {};
  }
}

QString _str(const Json& item, std::initializer_list<const char*> keys) {
  if (!item.is_object()) return {};
  for (const char* key : keys) {
    const auto it = item.find(key);
    if (it == item.end() || it->is_null()) continue;
    if (it->is_string() && it->get_ref<const std::string&>().empty()) continue;
    return _textForm(*it);
  }
  return {};
}

}  // namespace hv::synthesizer
