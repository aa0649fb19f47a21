#include "courses/course_yaml.h"

#include "core/log.h"

#include <QRegularExpression>

namespace hv::course_yaml {

std::optional<YAML::Node> load(const QString& text, const char* what) {
  if (text.size() > kMaxYamlChars) {
    hvLog("Tovrin") << what << " over " << kMaxYamlChars << " characters: not read";
    return std::nullopt;
  }
  try {
    return YAML::Load(text.toStdString());
  } catch (const std::exception& e) {
    // YAML::ParserException for text that does not parse, DeepRecursion past its guard.
    return std::nullopt;
  }
}

YAML::Node child(const YAML::Node& node, const char* key) {
  if (!node.IsDefined() || !node.IsMap()) return YAML::Node(YAML::NodeType::Undefined);
  for (const auto& entry : node) {
    if (entry.first.IsScalar() && entry.first.Scalar() == key) return entry.second;
  }
  return YAML::Node(YAML::NodeType::Undefined);
}

std::optional<QString> scalarText(const YAML::Node& node) {
  if (!node.IsDefined() || !node.IsScalar()) return std::nullopt;
  return QString::fromStdString(node.Scalar());
}

bool isString(const YAML::Node& node) {
  if (!node.IsDefined() || !node.IsScalar()) return false;
  if (node.Tag() == "!") return true;  // quoted
  static const QRegularExpression notText(
      QStringLiteral("^(~|null|Null|NULL|true|True|TRUE|false|False|FALSE|[-+]?[0-9]+|0o[0-7]+|0x[0-9a-fA-F]+|"
                     "[-+]?(\\.[0-9]+|[0-9]+(\\.[0-9]*)?)([eE][-+]?[0-9]+)?|[-+]?\\.(inf|Inf|INF)|\\.(nan|NaN|NAN))$"));
  return !notText.match(QString::fromStdString(node.Scalar())).hasMatch();
}

}  // namespace hv::course_yaml
