#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <optional>

namespace hv {

/// How one token class of the highlighter is drawn; an absent property is inherited.
struct TokenStyle {
  std::optional<QColor> color = {};
  std::optional<QColor> background = {};
  std::optional<bool> bold = {};
  std::optional<bool> italic = {};
  std::optional<bool> underline = {};

  /// This style with the present properties of `over` laid on top.
  [[nodiscard]] TokenStyle merged(const TokenStyle& over) const;
  bool operator==(const TokenStyle&) const = default;
};

/// A class→style table read from one of the highlighter package's CSS themes. The class
/// "root" holds the base text colour and the background. Keys are the highlighter's scope
/// names: "keyword", "title.function" (from ".hljs-title.function_"), ...
struct CodeTheme {
  QHash<QString, TokenStyle> classes;

  /// The style of a scope: the exact scope, else its first part ("title" of "title.class"),
  /// else none.
  [[nodiscard]] const TokenStyle* styleFor(const QString& scope) const;
  [[nodiscard]] std::optional<QColor> rootColor() const;
  [[nodiscard]] std::optional<QColor> rootBackground() const;

  /// Parses the rules of a highlight.js theme style sheet; unknown declarations are skipped.
  [[nodiscard]] static CodeTheme fromCss(const QString& css);

  /// The bundled themes (parsed once).
  [[nodiscard]] static const CodeTheme& atomOneDark();
  [[nodiscard]] static const CodeTheme& atomOneLight();
  [[nodiscard]] static const CodeTheme& github();
};

}  // namespace hv
