#include "answer/answer_markdown.h"

#include "answer/sandbox_inline_image.h"
#include "core/log.h"
#include "theme/app_theme.h"

#include <QFile>
#include <QHash>
#include <QUrl>

namespace hv {

md::MarkdownStyleSheet answerStyleSheet(bool isDark) {
  md::MarkdownStyleSheet s;
  const QColor text = AppTheme::onBg(isDark);
  const QColor muted = AppTheme::muted(isDark);
  const QColor primary = AppTheme::primary(isDark);
  const QColor border = AppTheme::border(isDark);
  s.paragraph = AppTheme::reading(text, {.height = 1.62});
  s.paragraphLineHeight = 1.62;
  s.headings[0] = AppTheme::display(text, 22, 1.9);
  s.headings[1] = AppTheme::display(text, 19, 1.8);
  s.headings[2] = AppTheme::display(text, 16.5, 1.7);
  s.headings[3] = AppTheme::ui(text, 14, {.fontWeight = 600, .height = 1.6});
  s.headings[4] = AppTheme::ui(muted, 13, {.fontWeight = 600});
  s.headings[5] = AppTheme::ui(muted, 12, {.fontWeight = 600, .letterSpacing = 0.3});
  s.headingLineHeights = {1.9, 1.8, 1.7, 1.6, 1.5, 1.5};
  s.headingSpaceAbove = {12, 8, 6, 0, 0, 0};
  s.headingSpaceBelow = {2, 2, 2, 0, 0, 0};
  s.strong = TextStyle{.weight = 700, .color = text};
  s.emphasis = TextStyle{.color = text, .fontStyle = QFont::StyleItalic};
  s.strike = TextStyle{.color = muted};
  s.inlineCode = AppTheme::mono(
      12.5,
      {.color = AppTheme::inlineCodeFg(isDark), .backgroundColor = AppTheme::inlineCodeBg(isDark), .height = 1.4});
  s.link = primary;
  // Code blocks are drawn by the code-block builder; this is the fallback look only.
  s.codeBlock = AppTheme::mono(12.5, {.color = text, .height = 1.55});
  s.codeBlockFill = AppTheme::codeBg(isDark);
  s.codeBlockBorder = border;
  s.codeBlockRadius = 10;
  s.quote = AppTheme::reading(muted, {.fontStyle = QFont::StyleItalic, .height = 1.65});
  s.quoteLineHeight = 1.65;
  s.quoteFill = withOpacity(primary, isDark ? 0.07 : 0.05);
  s.quoteBorder = withOpacity(primary, 0.55);
  s.quoteBorderWidth = 3;
  s.quotePadding = QMargins(14, 10, 14, 10);
  s.bullet = AppTheme::reading(primary);
  s.listIndent = 22;
  s.bulletGap = 8;
  s.rule = border;
  s.tableHead = AppTheme::ui(text, 13, {.fontWeight = 600});
  s.tableBody = AppTheme::ui(text, 13, {.height = 1.55});
  s.tableBorder = border;
  s.cellPaddingH = 12;
  s.cellPaddingV = 9;
  s.blockSpacing = 6;
  return s;
}

namespace {

/// GitHub's emoji names, read once from the bundled table ("name<TAB>emoji" lines).
const QHash<QString, QString>& emojiTable() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    QFile f(QStringLiteral(":/emoji/gemoji.tsv"));
    if (!f.open(QIODevice::ReadOnly)) {
      hvLog("Answer") << "The emoji table is not bundled: :name: stays as typed";
      return t;
    }
    const QList<QByteArray> lines = f.readAll().split('\n');
    t.reserve(lines.size());
    for (const QByteArray& line : lines) {
      const qsizetype tab = line.indexOf('\t');
      if (tab <= 0) continue;
      t.insert(QString::fromUtf8(line.left(tab)), QString::fromUtf8(line.mid(tab + 1)));
    }
    return t;
  }();
  return table;
}

}  // namespace

std::optional<QString> emojiForName(const QString& name) {
  const auto& table = emojiTable();
  const auto it = table.constFind(name);
  if (it == table.constEnd()) return std::nullopt;
  return *it;
}

md::InlineSyntax EmojiInlineSyntax() {
  static const QRegularExpression pattern(QStringLiteral(":([a-z0-9_+-]+):"), QRegularExpression::MultilineOption);
  return {pattern, [](const QRegularExpressionMatch& m) -> std::optional<std::vector<md::Node>> {
            const auto emoji = emojiForName(m.captured(1));
            if (!emoji) return std::nullopt;
            return std::vector<md::Node>{md::Node{.kind = md::Kind::Text, .text = *emoji}};
          }};
}

md::InlineSyntax _GlossaryInlineSyntax(const AnswerGlossary& glossary) {
  return {glossary.pattern,
          [](const QRegularExpressionMatch& m) -> std::optional<std::vector<md::Node>> {
            const QString term = m.captured(0);
            md::Node link{.kind = md::Kind::Link,
                          .href = QStringLiteral("hvgloss:") + QString::fromLatin1(QUrl::toPercentEncoding(term))};
            link.children.push_back(md::Node{.kind = md::Kind::Text, .text = term});
            return std::vector<md::Node>{link};
          },
          /*beforeParse=*/false, /*makesLinks=*/true};
}

QWidget* buildAnswerImage(const QString& uri, int sandboxPort, const SandboxLinks& links, bool isDark,
                          NetworkImageLoader* loader) {
  const QUrl url(uri);
  const QString scheme = url.scheme().toLower();
  const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
  if (!web && scheme != QLatin1String("file") && _isSandboxPath(url.path()))
    return _SandboxInlineImage::network(_sandboxHttpUrl(url.path(), sandboxPort, links), isDark, nullptr, loader);
  if (scheme == QLatin1String("file")) return _SandboxInlineImage::file(url.toLocalFile(), isDark, nullptr, loader);
  return _SandboxInlineImage::network(uri, isDark, nullptr, loader);
}

}  // namespace hv
