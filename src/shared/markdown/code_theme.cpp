#include "shared/markdown/code_theme.h"

#include "core/log.h"

#include <QFile>
#include <QRegularExpression>

namespace hv {

TokenStyle TokenStyle::merged(const TokenStyle& over) const {
  TokenStyle out = *this;
  if (over.color) out.color = over.color;
  if (over.background) out.background = over.background;
  if (over.bold) out.bold = over.bold;
  if (over.italic) out.italic = over.italic;
  if (over.underline) out.underline = over.underline;
  return out;
}

const TokenStyle* CodeTheme::styleFor(const QString& scope) const {
  if (auto it = classes.constFind(scope); it != classes.constEnd()) return &*it;
  const qsizetype dot = scope.indexOf(u'.');
  if (dot > 0) {
    if (auto it = classes.constFind(scope.left(dot)); it != classes.constEnd()) return &*it;
  }
  return nullptr;
}

std::optional<QColor> CodeTheme::rootColor() const {
  const auto it = classes.constFind(QStringLiteral("root"));
  return it == classes.constEnd() ? std::nullopt : it->color;
}

std::optional<QColor> CodeTheme::rootBackground() const {
  const auto it = classes.constFind(QStringLiteral("root"));
  return it == classes.constEnd() ? std::nullopt : it->background;
}

namespace {

/// ".hljs" → "root"; ".hljs-title.function_" → "title.function"; anything with a
/// descendant, a pseudo class or another class prefix → none.
std::optional<QString> scopeOfSelector(QString selector) {
  selector = selector.trimmed();
  if (selector == u".hljs") return QStringLiteral("root");
  static const QRegularExpression simple(QStringLiteral("^\\.hljs-([A-Za-z0-9_-]+)((?:\\.[A-Za-z0-9_-]+)*)$"));
  const auto m = simple.match(selector);
  if (!m.hasMatch()) return std::nullopt;
  QString scope = m.captured(1);
  for (const QString& part : m.captured(2).split(u'.', Qt::SkipEmptyParts)) {
    QString p = part;
    while (p.endsWith(u'_')) p.chop(1);
    scope += u'.' + p;
  }
  return scope;
}

std::optional<QColor> cssColour(const QString& value) {
  const QColor c(value.trimmed());
  return c.isValid() ? std::optional(c) : std::nullopt;
}

}  // namespace

CodeTheme CodeTheme::fromCss(const QString& cssText) {
  QString css = cssText;
  static const QRegularExpression comments(QStringLiteral("/\\*.*?\\*/"),
                                           QRegularExpression::DotMatchesEverythingOption);
  css.remove(comments);
  CodeTheme theme;
  static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^{}]*)\\}"));
  for (auto it = rule.globalMatch(css); it.hasNext();) {
    const auto m = it.next();
    TokenStyle style;
    for (const QString& decl : m.captured(2).split(u';', Qt::SkipEmptyParts)) {
      const qsizetype colon = decl.indexOf(u':');
      if (colon < 0) continue;
      const QString name = decl.left(colon).trimmed().toLower();
      const QString value = decl.mid(colon + 1).trimmed().toLower();
      if (name == u"color") {
        style.color = cssColour(value);
      } else if (name == u"background" || name == u"background-color") {
        style.background = cssColour(value);
      } else if (name == u"font-weight") {
        style.bold = value == u"bold" || value.toInt() >= 600;
      } else if (name == u"font-style") {
        style.italic = value == u"italic";
      } else if (name == u"text-decoration") {
        style.underline = value.contains(u"underline");
      }
    }
    for (const QString& selector : m.captured(1).split(u',')) {
      if (const auto scope = scopeOfSelector(selector)) {
        theme.classes[*scope] = theme.classes.value(*scope).merged(style);
      }
    }
  }
  return theme;
}

namespace {

CodeTheme load(const char* name) {
  QFile file(QStringLiteral(":/web/styles/%1.css").arg(QLatin1String(name)));
  if (!file.open(QIODevice::ReadOnly)) {
    hvWarn("CodeTheme") << "bundled theme missing: " << name;
    return {};
  }
  return CodeTheme::fromCss(QString::fromUtf8(file.readAll()));
}

}  // namespace

const CodeTheme& CodeTheme::atomOneDark() {
  static const CodeTheme theme = load("atom-one-dark");
  return theme;
}

const CodeTheme& CodeTheme::atomOneLight() {
  static const CodeTheme theme = load("atom-one-light");
  return theme;
}

const CodeTheme& CodeTheme::github() {
  static const CodeTheme theme = load("github");
  return theme;
}

}  // namespace hv
