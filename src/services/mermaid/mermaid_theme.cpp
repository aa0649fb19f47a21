#include "services/mermaid/mermaid_theme.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hv::MermaidTheme {

namespace {

/// JSON object text with the keys in the order given (QJsonObject would sort them).
QString orderedJson(const std::vector<std::pair<QString, QString>>& entries) {
  QString out = QStringLiteral("{");
  for (const auto& [key, value] : entries) {
    if (out.size() > 1) out += QLatin1Char(',');
    const auto quote = [](const QString& s) {
      QJsonObject o{{QStringLiteral("v"), s}};
      const QByteArray j = QJsonDocument(o).toJson(QJsonDocument::Compact);  // {"v":"..."}
      return QString::fromUtf8(j.mid(5, j.size() - 6));
    };
    out += quote(key) + QLatin1Char(':') + quote(value);
  }
  return out + QLatin1Char('}');
}

QString lineColor(bool isDark) { return isDark ? QStringLiteral("#94a3b8") : QStringLiteral("#475569"); }
QString titleColor(bool isDark) { return isDark ? QStringLiteral("#e5e7eb") : QStringLiteral("#111827"); }

}  // namespace

std::vector<std::pair<QString, QString>> cssVars(bool isDark) {
  std::vector<std::pair<QString, QString>> vars{
      {QStringLiteral("--hv-text"), QStringLiteral("#111827")},
      {QStringLiteral("--hv-island"), QStringLiteral("#e8edf4")},
      {QStringLiteral("--hv-line"), lineColor(isDark)},
      {QStringLiteral("--hv-note-bg"), QStringLiteral("#fff7cc")},
      {QStringLiteral("--hv-note-border"), QStringLiteral("#e0c341")},
      {QStringLiteral("--hv-title"), titleColor(isDark)},
  };
  static const char* const kCycle[6][2] = {{"#dbeafe", "#3b82f6"}, {"#dcfce7", "#22c55e"}, {"#fef3c7", "#f59e0b"},
                                           {"#fce7f3", "#ec4899"}, {"#ede9fe", "#8b5cf6"}, {"#ccfbf1", "#14b8a6"}};
  for (int k = 0; k < 6; ++k) {
    vars.emplace_back(QStringLiteral("--hvc%1-fill").arg(k), QString::fromLatin1(kCycle[k][0]));
    vars.emplace_back(QStringLiteral("--hvc%1-stroke").arg(k), QString::fromLatin1(kCycle[k][1]));
  }
  return vars;
}

QString cssVarsJson(bool isDark) { return orderedJson(cssVars(isDark)); }

QString themeVarsJson(bool isDark) {
  const QString ink = QStringLiteral("#111827");
  const QString island = QStringLiteral("#e8edf4");
  const QString slate = QStringLiteral("#94a3b8");
  const QString canvasText = titleColor(isDark);
  std::vector<std::pair<QString, QString>> text{
      {QStringLiteral("background"), QStringLiteral("transparent")},
      {QStringLiteral("primaryColor"), QStringLiteral("#eef2ff")},
      {QStringLiteral("primaryTextColor"), ink},
      {QStringLiteral("primaryBorderColor"), QStringLiteral("#6366f1")},
      {QStringLiteral("secondaryColor"), QStringLiteral("#e2e8f0")},
      {QStringLiteral("tertiaryColor"), QStringLiteral("#f1f5f9")},
      {QStringLiteral("lineColor"), lineColor(isDark)},
      {QStringLiteral("textColor"), ink},
      {QStringLiteral("nodeTextColor"), ink},
      {QStringLiteral("labelColor"), ink},
      {QStringLiteral("titleColor"), titleColor(isDark)},
      {QStringLiteral("edgeLabelBackground"), island},
      {QStringLiteral("clusterBkg"), QStringLiteral("#f1f5f9")},
      {QStringLiteral("clusterBorder"), slate},
      {QStringLiteral("actorBkg"), island},
      {QStringLiteral("actorBorder"), slate},
      {QStringLiteral("actorTextColor"), ink},
      {QStringLiteral("actorLineColor"), slate},
      {QStringLiteral("signalColor"), lineColor(isDark)},
      // A message's label and a loop's condition stand on the canvas itself, not in a
      // light shape: on a dark canvas they take the titles' light colour (in the dark
      // ink they could not be seen).
      {QStringLiteral("signalTextColor"), canvasText},
      {QStringLiteral("labelBoxBkgColor"), island},
      {QStringLiteral("labelBoxBorderColor"), slate},
      {QStringLiteral("labelTextColor"), ink},
      {QStringLiteral("loopTextColor"), canvasText},
      {QStringLiteral("noteBkgColor"), QStringLiteral("#fff7cc")},
      {QStringLiteral("noteTextColor"), ink},
      {QStringLiteral("noteBorderColor"), QStringLiteral("#e0c341")},
      {QStringLiteral("activationBkgColor"), QStringLiteral("#e2e8f0")},
      {QStringLiteral("sequenceNumberColor"), ink},
  };
  // "darkMode" is the one non-text value; the rest are quoted.
  QString body = orderedJson(text);
  return QStringLiteral("{\"darkMode\":false,") + body.mid(1);
}

}  // namespace hv::MermaidTheme
