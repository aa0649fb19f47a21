#include "answer/answer_payloads.h"

#include "hv_ui_kit/hv_ui_node.h"

#include <QRegularExpression>

#include <yaml-cpp/yaml.h>

namespace hv {

namespace {

using RE = QRegularExpression;

constexpr int kYamlMaxDepth = 64;
constexpr int kYamlMaxNodes = 10000;

const RE& intPattern() {
  static const RE re(QStringLiteral("^[-+]?[0-9]+$"));
  return re;
}
const RE& floatPattern() {
  static const RE re(QStringLiteral("^[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?$"));
  return re;
}

/// A plain scalar by the YAML core schema.
Json plainScalar(const std::string& raw) {
  const QString s = QString::fromStdString(raw);
  if (s.isEmpty() || s == u"~" || s == u"null" || s == u"Null" || s == u"NULL") return nullptr;
  if (s == u"true" || s == u"True" || s == u"TRUE") return true;
  if (s == u"false" || s == u"False" || s == u"FALSE") return false;
  bool ok = false;
  if (intPattern().match(s).hasMatch()) {
    const qint64 value = s.toLongLong(&ok);
    if (ok) return value;
  }
  if (s.startsWith(u"0o") && s.size() > 2) {
    const qint64 value = s.mid(2).toLongLong(&ok, 8);
    if (ok) return value;
  }
  if (s.startsWith(u"0x") && s.size() > 2) {
    const qint64 value = s.mid(2).toLongLong(&ok, 16);
    if (ok) return value;
  }
  if (floatPattern().match(s).hasMatch() || intPattern().match(s).hasMatch()) {
    const double value = s.toDouble(&ok);
    if (ok) return value;
  }
  const QString bare = s.startsWith(u'+') || s.startsWith(u'-') ? s.mid(1) : s;
  if (bare == u".inf" || bare == u".Inf" || bare == u".INF")
    return s.startsWith(u'-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  if (s == u".nan" || s == u".NaN" || s == u".NAN") return std::numeric_limits<double>::quiet_NaN();
  return raw;
}

Json toPlain(const YAML::Node& node, int depth, int& count) {
  if (depth > kYamlMaxDepth) throw YamlLimitError("YAML nested too deeply");
  if (++count > kYamlMaxNodes) throw YamlLimitError("YAML has too many nodes");
  switch (node.Type()) {
    case YAML::NodeType::Map: {
      Json out = Json::object();
      for (const auto& entry : node) {
        const YAML::Node& key = entry.first;
        const std::string name = key.IsScalar() ? key.Scalar() : YAML::Dump(key);
        out[name] = toPlain(entry.second, depth + 1, count);
      }
      return out;
    }
    case YAML::NodeType::Sequence: {
      Json out = Json::array();
      for (const auto& item : node) out.push_back(toPlain(item, depth + 1, count));
      return out;
    }
    case YAML::NodeType::Scalar:
      // A quoted scalar carries the non-specific tag "!": it is text whatever it reads.
      if (node.Tag() == "!") return node.Scalar();
      return plainScalar(node.Scalar());
    case YAML::NodeType::Null:
    case YAML::NodeType::Undefined:
      break;
  }
  return nullptr;
}

const RE& jsonFencePattern() {
  static const RE re(QStringLiteral("```(?:json)?\\s*(\\{[\\s\\S]*?\\})\\s*```"));
  return re;
}
const RE& yamlFencePattern() {
  static const RE re(QStringLiteral("```[ \\t]*(?:yaml|yml)?[ \\t]*\\r?\\n([\\s\\S]*?)```"));
  return re;
}

QString trimmedLeft(QStringView t, qsizetype end) { return t.left(end).trimmed().toString(); }
QString trimmedFrom(QStringView t, qsizetype start) { return t.mid(start).trimmed().toString(); }

}  // namespace

Json _yamlToPlain(const YAML::Node& node) {
  int count = 0;
  return toPlain(node, 0, count);
}

namespace answer_payloads {

qsizetype findJsonEnd(QStringView s) {
  bool escaped = false;
  bool inString = false;
  int depth = 0;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (escaped) {
      escaped = false;
    } else if (c == u'\\') {
      escaped = true;
    } else if (c == u'"') {
      inString = !inString;
    } else if (!inString) {
      if (c == u'{') {
        ++depth;
      } else if (c == u'}') {
        if (depth == 1) return i + 1;
        --depth;
      }
    }
  }
  return -1;
}

QStringView beforeSeparator(QStringView text) {
  const qsizetype at = text.indexOf(kContentSeparator);
  return at < 0 ? text : text.left(at);
}

std::optional<Json> decodeObject(QStringView text) {
  std::optional<Json> value = json::tryParse(text.toUtf8());
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

bool hasType(const Json& map, std::string_view type) {
  const auto it = map.find("__type");
  return it != map.end() && it->is_string() && it->get_ref<const std::string&>() == type;
}

bool drawable(const Json& map) {
  try {
    (void)HvUiNode::fromJson(map);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool isUiBlock(const Json& map) { return hasType(map, "hv_ui") && drawable(map); }

std::optional<Json> uiFromYaml(QStringView y) {
  if (!y.startsWith(u"widget") || !y.contains(u"children")) return std::nullopt;
  try {
    const YAML::Node root = YAML::Load(y.toUtf8().toStdString());
    Json map = _yamlToPlain(root);
    if (!map.is_object()) return std::nullopt;
    const auto widget = map.find("widget");
    if (widget == map.end() || widget->is_null() || !drawable(map)) return std::nullopt;
    return map;
  } catch (const std::exception&) {
    // YAML::Exception for text that does not parse, YamlLimitError past the limits.
    return std::nullopt;
  }
}

std::optional<std::pair<Json, qsizetype>> leakedToolCall(const QString& t) {
  static const RE trigger(QStringLiteral("(?:thought\\s+)?(?:call\\s*:\\s*)?propose[-_]ui\\b"));
  static const RE textNode(QStringLiteral("widget:\\s*text\\s+content:\\s*\"([^\"]*)\""));
  static const RE button(
      QStringLiteral("label:\\s*\"([^\"]+)\"[\\s\\S]*?action:\\s*\"?send:([\\s\\S]*?)\"?\\s*"
                     "(?=(?:[\u2022\\-*]\\s*)?widget:|,\\s*inline|\\}|$)"));
  const QRegularExpressionMatch call = trigger.match(t);
  if (!call.hasMatch()) return std::nullopt;
  Json nodes = Json::array();
  if (const QRegularExpressionMatch m = textNode.match(t); m.hasMatch()) {
    nodes.push_back(Json{{"widget", "text"}, {"content", m.captured(1).toStdString()}});
  }
  bool anyButton = false;
  for (auto it = button.globalMatch(t); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString action = m.captured(2).trimmed();
    if (action.endsWith(u'"')) action.chop(1);
    Json node = Json::object();
    node["widget"] = "button";
    node["label"] = m.captured(1).trimmed().toStdString();
    node["variant"] = "primary";
    node["action"] = (QStringLiteral("send:") + action).toStdString();
    nodes.push_back(std::move(node));
    anyButton = true;
  }
  if (!anyButton) return std::nullopt;
  Json column = Json::object();
  column["widget"] = "column";
  column["gap"] = 8;
  column["children"] = std::move(nodes);
  return std::make_pair(std::move(column), call.capturedStart());
}

_HvUiExtractResult extractHvUi(const QString& text) {
  const QString t = beforeSeparator(text).trimmed().toString();

  // 1. The whole text is the object.
  if (t.startsWith(u'{')) {
    if (auto map = decodeObject(t); map && isUiBlock(*map)) return {std::move(map), {}, {}};
  }

  // 2. The first fenced JSON block.
  if (const QRegularExpressionMatch m = jsonFencePattern().match(t); m.hasMatch()) {
    if (auto map = decodeObject(m.capturedView(1)); map && isUiBlock(*map)) {
      return {std::move(map), trimmedLeft(t, m.capturedStart()), trimmedFrom(t, m.capturedEnd())};
    }
  }

  // 3. An inline object that opens with its type.
  {
    const qsizetype tight = t.indexOf(u"{\"__type\":\"hv_ui\"");
    const qsizetype spaced = t.indexOf(u"{\"__type\": \"hv_ui\"");
    const qsizetype at = tight < 0 ? spaced : (spaced < 0 ? tight : std::min(tight, spaced));
    if (at >= 0) {
      const qsizetype n = findJsonEnd(QStringView(t).mid(at));
      if (n > 0) {
        if (auto map = decodeObject(QStringView(t).mid(at, n)); map && isUiBlock(*map)) {
          return {std::move(map), trimmedLeft(t, at), trimmedFrom(t, at + n)};
        }
      }
    }
  }

  // 4. The object that encloses the type, wherever the key stands in it.
  {
    qsizetype m = t.indexOf(u"\"__type\":\"hv_ui\"");
    if (m < 0) m = t.indexOf(u"\"__type\": \"hv_ui\"");
    if (m >= 0) {
      for (qsizetype j = 0; j <= m; ++j) {
        if (t[j] != u'{') continue;
        const qsizetype n = findJsonEnd(QStringView(t).mid(j));
        if (n < 1 || j + n <= m) continue;
        if (auto map = decodeObject(QStringView(t).mid(j, n)); map && isUiBlock(*map)) {
          return {std::move(map), trimmedLeft(t, j), trimmedFrom(t, j + n)};
        }
      }
    }
  }

  // 5. Fenced YAML that starts with a widget and has children.
  for (auto it = yamlFencePattern().globalMatch(t); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (auto map = uiFromYaml(m.capturedView(1).trimmed())) {
      return {std::move(map), trimmedLeft(t, m.capturedStart()), trimmedFrom(t, m.capturedEnd())};
    }
  }

  // 6. A leaked tool call: everything from the call on becomes the block.
  if (auto call = leakedToolCall(t); call && drawable(call->first)) {
    return {std::move(call->first), trimmedLeft(t, call->second), {}};
  }
  return {};
}

_ProposalExtractResult extractPlanProposal(const QString& text) {
  constexpr std::string_view kType = "plan_execution_proposal";
  const QString t = beforeSeparator(text).trimmed().toString();
  if (t.startsWith(u'{')) {
    if (auto map = decodeObject(t); map && hasType(*map, kType)) return {std::move(map), {}, {}};
  }
  if (const QRegularExpressionMatch m = jsonFencePattern().match(t); m.hasMatch()) {
    if (auto map = decodeObject(m.capturedView(1)); map && hasType(*map, kType)) {
      return {std::move(map), trimmedLeft(t, m.capturedStart()), trimmedFrom(t, m.capturedEnd())};
    }
  }
  if (const qsizetype at = t.indexOf(u"{\"__type\":\"plan_execution_proposal\""); at >= 0) {
    const qsizetype n = findJsonEnd(QStringView(t).mid(at));
    if (n > 0) {
      if (auto map = decodeObject(QStringView(t).mid(at, n)); map && hasType(*map, kType)) {
        return {std::move(map), trimmedLeft(t, at), trimmedFrom(t, at + n)};
      }
    }
  }
  return {};
}

AnswerDecision decideAnswer(const QString& text) {
  if (auto ui = extractHvUi(text); ui.map) {
    return {AnswerDecision::Kind::Ui, std::move(*ui.map), std::move(ui.before), std::move(ui.after)};
  }
  if (auto plan = extractPlanProposal(text); plan.map) {
    return {AnswerDecision::Kind::Plan, std::move(*plan.map), std::move(plan.before), std::move(plan.after)};
  }
  // The separator rule: exactly one separator, a web-search object before it.
  if (const qsizetype at = text.indexOf(kContentSeparator); at >= 0) {
    const qsizetype rest = at + kContentSeparator.size();
    if (text.indexOf(kContentSeparator, rest) < 0) {
      if (auto map = decodeObject(QStringView(text).left(at).trimmed()); map && hasType(*map, "web_search")) {
        return {AnswerDecision::Kind::WebSearch, std::move(*map), {}, trimmedFrom(text, rest)};
      }
    }
  }
  // The start rule: a web-search object opens the text.
  qsizetype lead = 0;
  while (lead < text.size() && text[lead].isSpace()) ++lead;
  if (lead < text.size() && text[lead] == u'{') {
    const qsizetype e = findJsonEnd(text);
    if (e > 0) {
      if (auto map = decodeObject(QStringView(text).left(e)); map && hasType(*map, "web_search")) {
        return {AnswerDecision::Kind::WebSearch, std::move(*map), {}, trimmedFrom(text, e)};
      }
    }
  }
  return {};
}

}  // namespace answer_payloads

}  // namespace hv
