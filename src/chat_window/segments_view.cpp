#include "chat_window/segments_view.h"

#include "chat_window/chat_pieces.h"

#include "chat_window/chat_segments.h"
#include "chat_window/thinking_block.h"
#include "platform/clock.h"
#include "shared/ui/resize_divider.h"
#include "theme/app_theme.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace hv {

namespace {

/// A box of a fixed height (the diagram split's).
class FixedHeightBox : public QWidget {
 public:
  FixedHeightBox(int height, QWidget* parent) : QWidget(parent), height_(height) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(height);
  }
  [[nodiscard]] QSize sizeHint() const override { return {400, height_}; }

 private:
  int height_;
};

}  // namespace

SegmentsView::SegmentsView(SegmentsContext context, QWidget* parent) : QWidget(parent), context_(std::move(context)) {
  if (!context_.clock) context_.clock = &Clock::system();
  if (!context_.answerView) context_.answerView = &defaultAnswerView;
  if (!context_.state) context_.state = std::make_shared<RowViewState>();
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QWidget* SegmentsView::segmentWidget(int index) const {
  return index >= 0 && index < int(entries_.size()) ? entries_[size_t(index)].widget.data() : nullptr;
}

bool SegmentsView::isDiagramSplit(int index) const {
  return index >= 0 && index < int(entries_.size()) && entries_[size_t(index)].kind == Kind::Split;
}

namespace {

int childHeight(const QWidget* child, int width) {
  return child->hasHeightForWidth() ? child->heightForWidth(width) : child->sizeHint().height();
}

}  // namespace

// The segments are stacked by hand rather than by a box layout: a layout asks a child with
// a layout of its own for that layout's answer, which skips the child's own measure (a
// collapsed reasoning block would count as nothing).
int SegmentsView::heightForWidth(int width) const {
  int h = 0;
  for (const Entry& e : entries_)
    if (e.widget && !e.widget->isHidden()) h += childHeight(e.widget, width);
  return h;
}

QSize SegmentsView::sizeHint() const { return {400, heightForWidth(std::max(width(), 200))}; }

void SegmentsView::placeChildren() {
  int y = 0;
  for (const Entry& e : entries_) {
    if (!e.widget || e.widget->isHidden()) continue;
    const int h = childHeight(e.widget, width());
    e.widget->setGeometry(0, y, width(), h);
    y += h;
  }
}

void SegmentsView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

bool SegmentsView::event(QEvent* event) {
  // A segment changed its size: place them again and tell the card.
  if (event->type() == QEvent::LayoutRequest) {
    placeChildren();
    updateGeometry();
  }
  return QWidget::event(event);
}

bool SegmentsView::splitApplies(const QString& text) const {
  if (!context_.floating || window_.width() < kDiagramSplitMinWidth) return false;
  if (!text.contains(QLatin1String("```"))) return false;
  return !extractMermaidBlocks(text).second.isEmpty();
}

void SegmentsView::setWindowSize(QSize size) {
  if (size == window_) return;
  const bool wasWide = window_.width() >= kDiagramSplitMinWidth;
  const bool heightMatters =
      std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.kind == Kind::Split; });
  window_ = size;
  if (!context_.floating) return;
  if (wasWide != (size.width() >= kDiagramSplitMinWidth) || heightMatters) rebuild();
}

void SegmentsView::rebuild() {
  // Views are made again from the start (the memory of the row keeps what they showed).
  for (Entry& e : entries_) delete e.widget.data();
  entries_.clear();
  const QString content = content_;
  content_.clear();
  setContent(content, liveTail_);
}

void SegmentsView::setContent(const QString& content, bool liveTail) {
  if (content == content_ && liveTail == liveTail_ && !entries_.empty()) return;
  // A streamed chunk extends the text: what was free of reasoning markers still is.
  const qsizetype known = content.startsWith(QStringView(content_).left(plainPrefix_)) ? plainPrefix_ : 0;
  const bool plain = !mayHoldReasoning(content, known);
  content_ = content;
  plainPrefix_ = plain ? content.size() : 0;
  liveTail_ = liveTail;
  const QList<Segment> segments = splitSegments(content, plain ? content.size() : 0);
  const bool dark = AppTheme::isDark(this);
  size_t i = 0;
  for (; i < size_t(segments.size()); ++i) {
    const Segment& segment = segments[qsizetype(i)];
    const Kind kind = segment.thinking ? Kind::Thinking : splitApplies(segment.text) ? Kind::Split : Kind::Answer;
    const bool live = liveTail && i + 1 == size_t(segments.size());
    if (i < entries_.size() && entries_[i].kind == kind && entries_[i].widget) {
      Entry& e = entries_[i];
      if (kind == Kind::Thinking) {
        e.thinking->setText(segment.text);
        e.thinking->setLive(live);
      } else if (e.text != segment.text) {
        if (kind == Kind::Answer) {
          e.answer.setText(segment.text);
        } else {
          QWidget* next = buildDiagramSplit(segment.text);
          delete e.widget.data();
          e.widget = next;
          next->show();
        }
      }
      e.text = segment.text;
      continue;
    }
    // From here on the kinds differ: the old views go.
    for (size_t j = i; j < entries_.size(); ++j) delete entries_[j].widget.data();
    entries_.resize(i);
    Entry e{.kind = kind, .text = segment.text};
    if (kind == Kind::Thinking) {
      e.thinking = new ThinkingBlock(segment.text, live, i > 0, context_.state->reasoning[int(i)], this);
      e.widget = e.thinking;
    } else if (kind == Kind::Answer) {
      e.answer = context_.answerView(
          segment.text, {.dark = dark, .state = context_.state, .key = QString::number(i), .onSend = context_.onSend},
          this);
      e.widget = e.answer.widget;
    } else {
      e.widget = buildDiagramSplit(segment.text);
    }
    // Shown now, not when the layout gets round to it: the list measures the row at once.
    // At the row's width: shown at a widget's default size, a long answer would be laid
    // out for a width of 100 px first, only to be laid out again when it is placed.
    e.widget->resize(std::max(1, width()), e.widget->height());
    e.widget->show();
    entries_.push_back(std::move(e));
  }
  for (size_t j = i; j < entries_.size(); ++j) delete entries_[j].widget.data();
  entries_.resize(std::min(entries_.size(), i));
  placeChildren();
  updateGeometry();
}

QWidget* SegmentsView::buildDiagramSplit(const QString& text) {
  const auto [rest, diagrams] = extractMermaidBlocks(text);
  const bool dark = AppTheme::isDark(this);
  const int height = std::clamp(int(window_.height() * 0.74), 420, 900);
  auto* box = new FixedHeightBox(height, this);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  const QColor background = dark ? AppTheme::darkBg() : AppTheme::lightBg();

  QWidget* pane = nullptr;
  if (diagrams.size() == 1) {
    pane = new QWidget(box);
    auto* centre = new QVBoxLayout(pane);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new MermaidRenderer({.code = diagrams.first(),
                                           .isDark = dark,
                                           .height = int(height * 0.96),
                                           .expand = false,
                                           .background = background,
                                           .source = context_.mermaidSource},
                                          pane),
                      0, Qt::AlignCenter);
  } else {
    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setAccessibleName(tr("Diagrams"));
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QString& code : diagrams)
      column->addWidget(new MermaidRenderer({.code = code,
                                             .isDark = dark,
                                             .height = 360,
                                             .expand = false,
                                             .background = background,
                                             .source = context_.mermaidSource},
                                            list));
    column->addStretch(1);
    scroll->setWidget(list);
    pane = scroll;
  }
  pane->setObjectName(QStringLiteral("diagramPane"));

  if (rest.isEmpty()) {
    boxLayout->addWidget(pane);
    return box;
  }
  auto* textScroll = new QScrollArea;
  textScroll->setFrameShape(QFrame::NoFrame);
  textScroll->setWidgetResizable(true);
  textScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* textHolder = new QWidget;
  auto* textColumn = new QVBoxLayout(textHolder);
  textColumn->setContentsMargins(0, 0, 12, 0);
  const AnswerView answer = context_.answerView(
      rest, {.dark = dark, .state = context_.state, .key = QStringLiteral("split"), .onSend = context_.onSend},
      textHolder);
  textColumn->addStretch(1);
  textColumn->addWidget(answer.widget);
  textColumn->addStretch(1);
  textScroll->setWidget(textHolder);
  auto* split = new ResizableSplit(
      {.left = textScroll, .right = pane, .initialRatio = 0.45, .minRatio = 0.25, .maxRatio = 0.75}, box);
  split->setObjectName(QStringLiteral("diagramSplit"));
  boxLayout->addWidget(split);
  return box;
}

}  // namespace hv
