#include "shared/markdown/language_map.h"

#include <QHash>

namespace hv {

namespace {

std::optional<QString> extensionOf(const QString& path) {
  const qsizetype dot = path.lastIndexOf(u'.');
  if (dot < 0) return std::nullopt;
  return path.mid(dot + 1).toLower();
}

}  // namespace

std::optional<QString> languageForPath(const QString& path) {
  static const QHash<QString, QString> table = {
      {"dart", "dart"},         {"java", "java"},      {"kt", "kotlin"},      {"py", "python"},  {"js", "javascript"},
      {"ts", "typescript"},     {"tsx", "typescript"}, {"jsx", "javascript"}, {"rs", "rust"},    {"go", "go"},
      {"rb", "ruby"},           {"php", "php"},        {"swift", "swift"},    {"c", "c"},        {"cpp", "cpp"},
      {"cs", "csharp"},         {"h", "cpp"},          {"hpp", "cpp"},        {"json", "json"},  {"yaml", "yaml"},
      {"yml", "yaml"},          {"xml", "xml"},        {"html", "html"},      {"css", "css"},    {"scss", "scss"},
      {"sh", "bash"},           {"bash", "bash"},      {"zsh", "bash"},       {"sql", "sql"},    {"md", "markdown"},
      {"markdown", "markdown"}, {"gradle", "groovy"},  {"toml", "ini"},       {"scala", "scala"}};
  const auto ext = extensionOf(path);
  if (!ext) return std::nullopt;
  const auto it = table.constFind(*ext);
  if (it == table.constEnd()) return std::nullopt;
  return *it;
}

bool isMarkdownPath(const QString& path) {
  const auto ext = extensionOf(path);
  return ext && (*ext == u"md" || *ext == u"markdown");
}

}  // namespace hv
