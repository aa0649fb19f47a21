#include "answer/web_search_card.h"

#include "answer/answer_icons.h"
#include "answer/markdown_body.h"
#include "core/log.h"
#include "core/plain_text.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"
#include "theme/keyboard_access.h"
#include "transcript/answer_text.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QVBoxLayout>

namespace hv {

namespace {

/// A 0.5 px line across its width.
class Hairline : public QWidget {
 public:
  explicit Hairline(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
  void setColor(const QColor& color) {
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color_, 0.5));
    painter.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
  }

 private:
  QColor color_;
};

QString webSearchTextOf(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return {};
  return QString::fromStdString(it->get_ref<const std::string&>());
}

QString css(const QColor& color, double size, std::optional<int> weight = {}) {
  return AppTheme::ui(color, size, {.fontWeight = weight}).css();
}

QString webSearchRgba(const QColor& c, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

/// `text` laid out in `width` on at most `lines` lines, the last one cut with an ellipsis.
QString clampLines(const QString& text, const QFont& font, int width, int lines) {
  if (width <= 0) return text;
  const QFontMetrics metrics(font);
  QTextLayout layout(text, font);
  layout.beginLayout();
  QStringList out;
  while (out.size() < lines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    if (out.size() == lines - 1) {
      out << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
      break;
    }
    out << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return out.join(u'\n');
}

}  // namespace

_WebSearchData _WebSearchData::fromJson(const Json& data) {
  _WebSearchData out;
  if (!data.is_object()) return out;
  out.summary = webSearchTextOf(data, "summary");
  const auto sources = data.find("sources");
  if (sources == data.end() || !sources->is_array()) return out;
  for (const Json& source : *sources) {
    if (!source.is_object()) continue;
    out.sources.push_back(
        {webSearchTextOf(source, "title"), webSearchTextOf(source, "url"), webSearchTextOf(source, "snippet")});
  }
  return out;
}

std::optional<QUrl> _openableSourceUrl(const QString& url) {
  const QUrl parsed(url.trimmed(), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https")) return std::nullopt;
  return parsed;
}

// ---- _SourceTile -------------------------------------------------------------------------

_SourceTile::_SourceTile(int index, _WebSource source, bool isDark, bool isLast, QWidget* parent)
    : QWidget(parent), index_(index), source_(std::move(source)), isDark_(isDark) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  const QString name =
      !source_.title.isEmpty() ? source_.title : (!source_.url.isEmpty() ? source_.url : source_.snippet);
  setAccessibleName(QStringLiteral("Source %1: %2").arg(index_ + 1).arg(name));
  if (tappable()) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setAccessibleDescription(QStringLiteral("Opens ") + source_.url);
    setProperty("hvAccessibleRole", int(QAccessible::Link));
  } else {
    setProperty("hvAccessibleRole", int(QAccessible::StaticText));
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  row_ = new QWidget(this);
  row_->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 7, 0, 7);
  row->setSpacing(0);

  badge_ = new QLabel(QString::number(index_ + 1), row_);
  badge_->setFixedSize(18, 18);
  badge_->setAlignment(Qt::AlignCenter);
  row->addWidget(badge_, 0, Qt::AlignTop);
  row->addSpacing(9);

  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!source_.title.isEmpty()) {
    title_ = new QLabel(row_);
    title_->setTextFormat(Qt::PlainText);  // the web page's title
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title_);
  }
  if (!source_.url.isEmpty()) {
    urlLabel_ = new QLabel(row_);
    urlLabel_->setTextFormat(Qt::PlainText);
    urlLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(urlLabel_);
  }
  if (!source_.snippet.isEmpty()) {
    column->addSpacing(2);
    snippet_ = new QLabel(row_);
    snippet_->setTextFormat(Qt::PlainText);
    snippet_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(snippet_);
  }
  row->addLayout(column, 1);
  row->addSpacing(6);
  if (!source_.url.isEmpty()) {
    openIcon_ = new QLabel(row_);
    openIcon_->setFixedSize(12, 12);
    row->addWidget(openIcon_, 0, Qt::AlignTop);
  }
  outer->addWidget(row_);
  if (!isLast) {
    divider_ = new Hairline(this);
    outer->addWidget(divider_);
  }
  applyLook();
}

void _SourceTile::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  applyLook();
  update();
}

void _SourceTile::applyLook() {
  const QColor primary = AppTheme::primary(isDark_);
  const QColor muted = AppTheme::muted(isDark_);
  badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px; %2")
                            .arg(webSearchRgba(primary, 0.12), css(primary, 11, 700)));
  if (title_) title_->setStyleSheet(css(primary, 13, 500));
  if (urlLabel_) urlLabel_->setStyleSheet(css(muted, 11));
  if (snippet_) snippet_->setStyleSheet(css(AppTheme::onBg(isDark_), 12));
  if (openIcon_) openIcon_->setPixmap(answerIconPixmap(AnswerIcon::OpenInNew, 12, muted));
  if (divider_) static_cast<Hairline*>(divider_)->setColor(AppTheme::border(isDark_));
  elide();
}

void _SourceTile::elide() {
  // Labels are laid out before they are shown; until then they measure the tile.
  const auto widthOf = [this](QLabel* label) {
    return label->width() > 0 && label->isVisible() ? label->width() : std::max(0, width() - 18 - 9 - 6 - 12);
  };
  if (title_) {
    title_->setText(
        title_->fontMetrics().elidedText(withoutBidiControls(source_.title), Qt::ElideRight, widthOf(title_)));
    title_->setToolTip(source_.title);
  }
  if (urlLabel_)
    urlLabel_->setText(
        urlLabel_->fontMetrics().elidedText(withoutBidiControls(source_.url), Qt::ElideRight, widthOf(urlLabel_)));
  if (snippet_)
    snippet_->setText(clampLines(withoutBidiControls(source_.snippet), snippet_->font(), widthOf(snippet_), 2));
}

void _SourceTile::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  elide();
}

QRect _SourceTile::rowRect() const { return row_->geometry(); }

void _SourceTile::paintEvent(QPaintEvent*) {
  if (!tappable()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rowRect()).adjusted(-4, 1, 4, -1);
  if (hovered_) {
    QPainterPath path;
    path.addRoundedRect(area, 6, 6);
    painter.fillPath(path, withOpacity(AppTheme::onBg(isDark_), 0.05));
  }
  if (showsFocusIndicator(this)) {
    painter.setPen(QPen(AppTheme::primary(isDark_), 1.5));
    painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
  }
}

bool _SourceTile::_open() {
  if (!tappable()) return false;
  const std::optional<QUrl> url = _openableSourceUrl(source_.url);
  if (!url) {
    hvLog("WebSearchCard") << "Not opening a source that is no http or https URL";
    return false;
  }
  return UrlLauncher::instance().open(*url);
}

void _SourceTile::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rowRect().contains(event->position().toPoint())) _open();
  QWidget::mouseReleaseEvent(event);
}

void _SourceTile::keyPressEvent(QKeyEvent* event) {
  if (tappable() &&
      (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
    _open();
    return;
  }
  QWidget::keyPressEvent(event);
}

void _SourceTile::enterEvent(QEnterEvent* event) {
  hovered_ = tappable();
  update();
  QWidget::enterEvent(event);
}

void _SourceTile::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

// ---- _WebSearchCard ----------------------------------------------------------------------

_WebSearchCard::_WebSearchCard(const Json& data, bool isDark, QWidget* parent)
    : QWidget(parent), data_(_WebSearchData::fromJson(data)), isDark_(isDark) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAccessibleName(data_.sources.empty() ? QStringLiteral("Web search")
                                          : QStringLiteral("Web search, %1 sources").arg(data_.sources.size()));

  QMap<int, QString> citations;
  for (size_t i = 0; i < data_.sources.size(); ++i) citations.insert(int(i) + 1, data_.sources[i].url);
  summaryMarkdown_ = citations.isEmpty() ? data_.summary : _injectCitationLinks(data_.summary, citations);

  auto* column = new QVBoxLayout(this);
  // 4 above and below the frame, which is painted inside these margins.
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(12, 9, 12, 9);
  header->setSpacing(0);
  icon_ = new QLabel(this);
  icon_->setFixedSize(14, 14);
  header->addWidget(icon_);
  header->addSpacing(6);
  heading_ = new QLabel(QStringLiteral("Web Search"), this);
  header->addWidget(heading_);
  if (!data_.sources.empty()) {
    header->addSpacing(7);
    badge_ = new QLabel(QString::number(data_.sources.size()), this);
    badge_->setAccessibleName(QStringLiteral("%1 sources").arg(data_.sources.size()));
    header->addWidget(badge_);
  }
  header->addStretch(1);
  column->addLayout(header);

  if (!data_.summary.isEmpty()) {
    auto* line = new Hairline(this);
    dividers_.push_back(line);
    column->addWidget(line);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(12, 10, 12, 10);
    summary_ = new _MarkdownBody(summaryMarkdown_, isDark_, std::nullopt, this);
    inset->addWidget(summary_);
    column->addLayout(inset);
  }

  if (!data_.sources.empty()) {
    auto* line = new Hairline(this);
    dividers_.push_back(line);
    column->addWidget(line);
    auto* inset = new QVBoxLayout;
    inset->setContentsMargins(12, 6, 12, 6);
    inset->setSpacing(0);
    for (size_t i = 0; i < data_.sources.size(); ++i) {
      auto* tile = new _SourceTile(int(i), data_.sources[i], isDark_, i + 1 == data_.sources.size(), this);
      tiles_.push_back(tile);
      inset->addWidget(tile);
    }
    column->addLayout(inset);
  }
  applyLook();
}

QString _WebSearchCard::badgeText() const { return badge_ ? badge_->text() : QString(); }

void _WebSearchCard::setDark(bool isDark) {
  if (isDark == isDark_) return;
  isDark_ = isDark;
  if (summary_) summary_->setDark(isDark);
  for (_SourceTile* tile : tiles_) tile->setDark(isDark);
  applyLook();
  update();
}

void _WebSearchCard::applyLook() {
  const QColor primary = AppTheme::primary(isDark_);
  icon_->setPixmap(answerIconPixmap(AnswerIcon::TravelExplore, 14, primary));
  heading_->setStyleSheet(css(primary, 12, 600));
  if (badge_) {
    badge_->setStyleSheet(QStringLiteral("background: %1; border-radius: 9px; padding: 2px 7px; %2")
                              .arg(webSearchRgba(primary, 0.12), css(primary, 11, 600)));
  }
  for (QWidget* line : dividers_) static_cast<Hairline*>(line)->setColor(AppTheme::border(isDark_));
}

void _WebSearchCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()).adjusted(0.25, 4.25, -0.25, -4.25), 10, 10);
  painter.fillPath(path, AppTheme::panelBg(isDark_));
  painter.setPen(QPen(AppTheme::border(isDark_), 0.5));
  painter.drawPath(path);
}

}  // namespace hv
