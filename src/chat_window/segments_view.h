#pragma once

#include "chat_window/answer_view.h"
#include "diagrams/mermaid_renderer.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QVBoxLayout;

namespace hv {

class Clock;
class ThinkingBlock;

/// What the body of an agent card is built with.
struct SegmentsContext {
  Clock* clock = nullptr;
  AnswerViewFactory answerView;
  /// Diagrams: the process's headless backend when empty.
  MermaidPngSource mermaidSource;
  /// The row's memory (reasoning blocks, UI blocks).
  std::shared_ptr<RowViewState> state;
  std::function<void(const QString&)> onSend;
  /// The focused chat's layout: full-width answers, diagrams beside the text when wide.
  bool floating = false;
};

/// The body of an agent's card: one view per segment of the message, reasoning as
/// ThinkingBlock and answer text through the answer view, or, in the floating layout of a
/// window at least 720 px wide, an answer with mermaid diagrams as its text beside them.
/// Streamed content updates the views in place: a segment whose kind did not change keeps
/// its view and gets the new text.
class SegmentsView : public QWidget {
  Q_OBJECT
 public:
  SegmentsView(SegmentsContext context, QWidget* parent = nullptr);

  /// `liveTail`: the message is the last one and its answer is still being received.
  void setContent(const QString& content, bool liveTail);
  /// The window's size decides whether diagrams split off; a change rebuilds the answers
  /// that have diagrams.
  void setWindowSize(QSize size);

  [[nodiscard]] int segmentCount() const { return int(entries_.size()); }
  [[nodiscard]] QWidget* segmentWidget(int index) const;
  /// Whether the segment at `index` is shown as text beside diagrams.
  [[nodiscard]] bool isDiagramSplit(int index) const;
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void placeChildren();
  enum class Kind { Thinking, Answer, Split };
  struct Entry {
    Kind kind;
    QString text;
    QPointer<QWidget> widget;
    AnswerView answer;
    ThinkingBlock* thinking = nullptr;
  };
  [[nodiscard]] bool splitApplies(const QString& text) const;
  [[nodiscard]] QWidget* buildDiagramSplit(const QString& text);
  void rebuild();

  SegmentsContext context_;
  std::vector<Entry> entries_;
  QString content_;
  /// How much of content_ is known to hold no reasoning marker.
  qsizetype plainPrefix_ = 0;
  bool liveTail_ = false;
  QSize window_;
};

}  // namespace hv
