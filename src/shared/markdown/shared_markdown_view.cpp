#include "shared/markdown/shared_markdown_view.h"

#include "theme/app_theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace hv {

md::MarkdownStyleSheet SharedMarkdownView::styleSheet(bool isDark) {
  md::MarkdownStyleSheet s;
  const QColor text = AppTheme::onBg(isDark);
  const QColor outline = AppTheme::border(isDark);
  const QColor primary = AppTheme::primary(isDark);
  s.paragraph = AppTheme::reading(text, {.height = 1.62});
  s.paragraphLineHeight = 1.62;
  s.headings[0] = AppTheme::display(text, 26, 1.6);
  s.headings[1] = AppTheme::display(text, 21, 1.6);
  s.headings[2] = AppTheme::display(text, 17, 1.6);
  for (size_t i = 3; i < 6; ++i) s.headings[i] = AppTheme::ui(text, 14, {.fontWeight = 600});
  s.emphasis = TextStyle{.color = text, .fontStyle = QFont::StyleItalic};
  s.strong = TextStyle{.weight = 700, .color = text};
  s.inlineCode = AppTheme::mono(
      12.5, {.color = AppTheme::inlineCodeFg(isDark), .backgroundColor = AppTheme::inlineCodeBg(isDark)});
  s.link = primary;
  s.codeBlock = AppTheme::mono(12.5, {.color = text});
  // Dark: the dark palette's panel at 80 %; light: the highest surface (the card colour) at 60 %.
  s.codeBlockFill = isDark ? withOpacity(AppTheme::darkPanel(), 0.8) : withOpacity(AppTheme::cardBg(false), 0.6);
  s.codeBlockBorder = withOpacity(outline, 0.15);
  s.codeBlockPadding = 12;
  s.codeBlockRadius = 6;
  s.quote = AppTheme::reading(AppTheme::muted(isDark), {.fontStyle = QFont::StyleItalic});
  s.quoteFill = withOpacity(primary, 0.05);
  s.quoteBorder = withOpacity(primary, 0.5);
  s.quoteBorderWidth = 3;
  s.quotePadding = QMargins(12, 4, 8, 4);
  s.bullet = AppTheme::reading(primary);
  s.rule = withOpacity(outline, 0.3);
  s.tableHead = AppTheme::ui(text, 12, {.fontWeight = 700});
  s.tableBody = AppTheme::ui(text, 12);
  s.tableBorder = withOpacity(outline, 0.25);
  s.cellPaddingH = 10;
  s.cellPaddingV = 6;
  return s;
}

SharedMarkdownView::SharedMarkdownView(const QString& data, bool isDark, Options options, QWidget* parent)
    : QWidget(parent), isDark_(isDark), options_(options) {
  md::MarkdownOptions mo;
  mo.style = styleSheet(isDark);
  mo.builders = options_.builders;
  QPointer<SharedMarkdownView> self(this);
  mo.onLinkTap = [self](const QString& href) {
    // Document views never open links: the target goes to the clipboard.
    QGuiApplication::clipboard()->setText(href);
    if (self) emit self->linkCopied(href);
  };
  view_ = new md::MarkdownView(std::move(mo));
  const QMargins padding = options_.padding.value_or(QMargins(20, 16, 20, 24));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (options_.shrinkWrap) {
    layout->setContentsMargins(padding);
    layout->addWidget(view_);
  } else {
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(padding);
    innerLayout->addWidget(view_);
    innerLayout->addStretch(1);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidget(inner);
    // The viewport paints the page colour; the content column on it stays unfilled.
    QPalette pal = scroll_->viewport()->palette();
    pal.setColor(QPalette::Window, options_.background.value_or(AppTheme::bg(isDark_)));
    scroll_->viewport()->setPalette(pal);
    scroll_->viewport()->setAutoFillBackground(true);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    layout->addWidget(scroll_);
  }
  view_->setMarkdown(data);
}

void SharedMarkdownView::setData(const QString& data) { view_->setMarkdown(data); }

void SharedMarkdownView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (options_.shrinkWrap) {
    if (options_.background) p.fillRect(rect(), *options_.background);
  } else {
    p.fillRect(rect(), options_.background.value_or(AppTheme::bg(isDark_)));
  }
}

}  // namespace hv
