#include "courses/ui/toolbox_view.h"

#include "answer/llm_response_widget.h"
#include "core/log.h"
#include "courses/tovrin_api.h"
#include "courses/ui/course_icons.h"
#include "courses/ui/lesson_widgets.h"
#include "shared/ui/progress_ring.h"
#include "theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

/// The description at most three lines high, cut with an ellipsis.
QString clampedLines(const QString& text, const QFontMetrics& fm, int width, int lines) {
  if (width <= 0) return text;
  const QRect full = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  if (full.height() <= fm.lineSpacing() * lines) return text;
  QString cut = text;
  while (!cut.isEmpty() &&
         fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, cut + QStringLiteral("…")).height() >
             fm.lineSpacing() * lines)
    cut.chop(std::max<qsizetype>(1, cut.size() / 20));
  return cut.trimmed() + QStringLiteral("…");
}

}  // namespace

/// One tool: a header that folds the card open and shut, and the example below it.
class _ToolCard : public QFrame {
 public:
  _ToolCard(const _TbItem& item, QWidget* parent) : QFrame(parent), tool_(item.title), description_(item.description) {
    setObjectName(QStringLiteral("tool-") + item.title);
    const bool dark = AppTheme::isDark(this);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppTheme::cardBg(dark));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    header_ = new QPushButton(this);
    header_->setObjectName(QStringLiteral("tool-header"));
    header_->setFlat(true);
    header_->setCheckable(true);
    header_->setAccessibleName(item.title);
    header_->setAccessibleDescription(item.description);
    header_->setMinimumHeight(44);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(header_);
    icon->setPixmap(lessonIconPixmap(LessonIcon::Puzzle, 20, AppTheme::primary(dark)));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_ = lessonLabel(item.title, header_);
    QFont f = name_->font();
    f.setWeight(QFont::DemiBold);
    name_->setFont(f);
    texts->addWidget(name_);
    if (!item.description.isEmpty()) {
      desc_ = lessonLabel(item.description, header_);
      setLessonTextColor(desc_, AppTheme::muted(dark));
      texts->addWidget(desc_);
    }
    row->addLayout(texts, 1);
    mark_ = new QLabel(header_);
    row->addWidget(mark_, 0, Qt::AlignVCenter);
    arrow_ = new QLabel(header_);
    row->addWidget(arrow_, 0, Qt::AlignVCenter);
    for (QLabel* l : header_->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    col->addWidget(header_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(12, 0, 12, 10);
    body_->setVisible(false);
    col->addWidget(body_);
  }

  QPushButton* header() const { return header_; }
  const QString& tool() const { return tool_; }

  void present(bool open, bool known, bool loading, const std::optional<QString>& error,
               const std::optional<QString>& example, const std::function<void()>& retry) {
    const bool dark = AppTheme::isDark(this);
    header_->setChecked(open);
    if (known) {
      mark_->setPixmap(lessonIconPixmap(LessonIcon::Check, 16, AppTheme::primary(dark)));
      mark_->setText({});
      mark_->setAccessibleName(tr("Example ready"));
    } else {
      mark_->setPixmap({});
      mark_->setText(tr("Usage example"));
      QFont small = mark_->font();
      small.setPointSizeF(small.pointSizeF() * 0.85);
      mark_->setFont(small);
      setLessonTextColor(mark_, AppTheme::muted(dark));
    }
    arrow_->setPixmap(
        lessonIconPixmap(open ? LessonIcon::ExpandLess : LessonIcon::ExpandMore, 18, AppTheme::muted(dark)));
    header_->setAccessibleDescription(description_ + (open ? tr(" (open)") : QString()));
    body_->setVisible(open);
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
      if (QWidget* w = item->widget()) w->deleteLater();
      delete item;
    }
    if (!open) return;
    if (loading) {
      auto* row = new QWidget(body_);
      auto* l = new QHBoxLayout(row);
      l->setContentsMargins(0, 0, 0, 0);
      l->addWidget(new ProgressRing(row, 14));
      auto* text = lessonLabel(tr("Generating a usage example…"), row);
      setLessonTextColor(text, AppTheme::muted(dark));
      l->addWidget(text, 1);
      bodyLayout_->addWidget(row);
    } else if (error) {
      auto* text = lessonLabel(tr("Could not generate an example: ") + *error, body_);
      text->setObjectName(QStringLiteral("tool-error"));
      setLessonTextColor(text, AppTheme::danger(dark));
      bodyLayout_->addWidget(text);
      auto* again = new QPushButton(tr("Retry"), body_);
      again->setObjectName(QStringLiteral("tool-retry"));
      again->setFlat(true);
      QObject::connect(again, &QPushButton::clicked, body_, retry);
      bodyLayout_->addWidget(again, 0, Qt::AlignLeft);
    } else if (example) {
      auto* md = new LLMResponseWidget(*example, std::nullopt, body_);
      md->setObjectName(QStringLiteral("tool-example"));
      bodyLayout_->addWidget(md);
    } else {
      bodyLayout_->addSpacing(4);
    }
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QFrame::resizeEvent(event);
    if (desc_) desc_->setText(clampedLines(description_, desc_->fontMetrics(), desc_->width(), 3));
  }

 private:
  QString tool_;
  QString description_;
  QPushButton* header_;
  QLabel* name_;
  QLabel* desc_ = nullptr;
  QLabel* mark_;
  QLabel* arrow_;
  QWidget* body_;
  QVBoxLayout* bodyLayout_;
};

_ToolboxView::_ToolboxView(const QString& markdown, QString topicId, QString level, OrderedTextMap toolExamples,
                           QWidget* parent)
    : QWidget(parent),
      items_(toolbox::_parse(markdown)),
      topicId_(std::move(topicId)),
      level_(std::move(level)),
      toolExamples_(std::move(toolExamples)) {
  setObjectName(QStringLiteral("toolbox-view"));
  const bool dark = AppTheme::isDark(parent ? parent : this);
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  for (const _TbItem& item : items_) {
    switch (item.kind) {
      case _TbItem::Kind::Header: {
        col->addSpacing(8);
        auto* label = lessonLabel(item.title, this);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        setLessonTextColor(label, AppTheme::primary(dark));
        col->addWidget(label);
        break;
      }
      case _TbItem::Kind::Note: {
        auto* label = lessonLabel(item.title, this);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setLessonTextColor(label, AppTheme::muted(dark));
        col->addWidget(label);
        break;
      }
      case _TbItem::Kind::Tool: {
        if (cards_.contains(item.title)) break;  // a tool listed twice gets one card
        auto* card = new _ToolCard(item, this);
        cards_.insert(item.title, card);
        connect(card->header(), &QPushButton::clicked, this,
                [this, tool = item.title](bool checked) { setOpen(tool, checked); });
        col->addWidget(card);
        renderCard(item.title);
        break;
      }
    }
  }
}

_ToolboxView::~_ToolboxView() = default;

QString _ToolboxView::keyOf(const QString& tool) const { return toolbox::exampleKey(level_, tool); }

std::optional<QString> _ToolboxView::_exampleFor(const QString& tool) const {
  const QString key = keyOf(tool);
  if (const auto it = fetched_.constFind(key); it != fetched_.cend() && !it->isEmpty()) return *it;
  if (const auto stored = valueOf(toolExamples_, key); stored && !stored->isEmpty()) return stored;
  return std::nullopt;
}

bool _ToolboxView::isOpen(const QString& tool) const {
  const _ToolCard* card = cards_.value(tool);
  return card && card->header()->isChecked();
}

bool _ToolboxView::isLoading(const QString& tool) const { return loading_.contains(keyOf(tool)); }

std::optional<QString> _ToolboxView::errorFor(const QString& tool) const {
  const auto it = errors_.constFind(keyOf(tool));
  return it == errors_.cend() ? std::nullopt : std::optional<QString>(*it);
}

void _ToolboxView::setOpen(const QString& tool, bool open) {
  _ToolCard* card = cards_.value(tool);
  if (!card) return;
  card->header()->setChecked(open);
  renderCard(tool);
  if (open) _fetch(tool);
}

void _ToolboxView::renderCard(const QString& tool) {
  _ToolCard* card = cards_.value(tool);
  if (!card) return;
  const QString key = keyOf(tool);
  const auto error = errors_.constFind(key);
  card->present(card->header()->isChecked(), _exampleFor(tool).has_value(), loading_.contains(key),
                error == errors_.cend() ? std::nullopt : std::optional<QString>(*error), _exampleFor(tool),
                [this, tool] { _fetch(tool); });
}

void _ToolboxView::_fetch(const QString& tool) {
  const QString key = keyOf(tool);
  if (_exampleFor(tool) || loading_.contains(key)) return;
  loading_.insert(key);
  errors_.remove(key);
  renderCard(tool);
  QPointer<_ToolboxView> self(this);
  const auto ask = [](QString topicId, QString name, QString level) -> QCoro::Task<std::pair<bool, QString>> {
    try {
      QString markdown = co_await TovrinApi::toolExample(topicId, name, level);
      co_return std::pair<bool, QString>{true, markdown};
    } catch (const std::exception& e) {
      hvLog("ToolboxView") << "tool example failed:" << e.what();
      co_return std::pair<bool, QString>{false, QString::fromUtf8(e.what())};
    }
  };
  QCoro::connect(ask(topicId_, tool, level_), this, [this, self, tool, key](std::pair<bool, QString> answer) {
    if (!self) return;
    if (answer.first)
      fetched_.insert(key, answer.second);
    else
      errors_.insert(key, answer.second);
    loading_.remove(key);
    renderCard(tool);
  });
}

}  // namespace hv
