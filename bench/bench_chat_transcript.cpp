// What a streamed answer costs the window: the chat container publishing the growing
// answer and the chat window's transcript (virtualised list and the answer views) following it.
//
// BM_OneChunk: one published chunk into a chat of 2, 20, 80 and 200 earlier messages.
// Only the answer's row changes, so the figure should stay flat as the chat grows.
//
// BM_WholeAnswer: answers of 1,000 to 8,000 tokens arriving at 5,000 tokens per second.
// The container gathers tokens and publishes once per frame (16 ms, about 80 tokens), so
// an answer costs one publish per frame, one layout of the answer's last block and a paint
// of the part that shows; "cpu/token" should stay about level as the answer grows.
//
// Both run with the plain answer view (last argument 0) and with the full answer renderer
// the app uses (1).
#include "agents/agents_cubit.h"
#include "bench_support.h"
#include "chat/chat_cubit.h"
#include "chat_history/chat_history_cubit.h"
#include "chat_window/answer_view.h"
#include "chat_window/chat_widget.h"
#include "projects/home_cubit.h"

#include <QApplication>
#include <QListView>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QCoro::Task<QString> noToken() { co_return QString(); }

constexpr const char* kParagraph =
    "Streaming answers arrive token by token. **Each token** extends the last bubble, and the "
    "transcript has to lay that bubble out again; the other bubbles keep their `layout`. ";

/// A chat container and the chat window over it, shown offscreen at a fixed size.
struct Window {
  hv::HomeCubit home;
  hv::AgentsCubit agents{&noToken};
  hv::ChatHistoryCubit history{home};
  hv::ChatCubit chat{std::make_shared<hv::ChatRepository>(), {}};
  hv::ChatWidget widget;

  explicit Window(bool full)
      : widget({.chat = chat, .agents = agents}, false,
               full ? hv::ChatViewDeps{.answerView = &hv::responseAnswerView} : hv::ChatViewDeps{}) {
    widget.resize(1000, 800);
    widget.show();
    QCoreApplication::processEvents();
  }

  /// A chat of `count` finished messages and an empty answer at the end.
  hv::ChatRepository seed(int count) {
    hv::ChatRepository record;
    for (int i = 0; i < count; ++i) {
      hv::Message m;
      m.id = QString::number(i);
      m.senderId = i % 2 ? QStringLiteral("agent") : QStringLiteral("u1");
      m.messageType = i % 2 ? QStringLiteral("agent") : QStringLiteral("user");
      m.content = QString::fromUtf8(kParagraph).repeated(i % 2 ? 4 : 1);
      record = record.withMessage(m);
    }
    chat.replaceRecord(record);
    settle();
    return record;
  }

  /// Publishes the answer's text, then lets the view lay out and paint as a frame would.
  hv::ChatRepository publishAnswer(const hv::ChatRepository& record, const QString& text) {
    hv::Message answer;
    answer.id = QStringLiteral("answer_llm");
    answer.senderId = QStringLiteral("agent");
    answer.messageType = QStringLiteral("agent");
    answer.content = text;
    hv::ChatRepository next = record.withMessage(answer);
    chat.replaceRecord(next);
    settle();
    return next;
  }

  void settle() {
    QCoreApplication::processEvents();
    widget.repaint();
  }
};

void BM_OneChunk(benchmark::State& state) {
  Window w(state.range(1) != 0);
  hv::ChatRepository record = w.seed(static_cast<int>(state.range(0)));
  QString text = QString::fromUtf8(kParagraph);
  record = w.publishAnswer(record, text);
  for (auto _ : state) {
    text += QStringLiteral(" token");
    record = w.publishAnswer(record, text);
  }
  state.counters["messages"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_OneChunk)
    ->ArgsProduct({{2, 20, 80, 200}, {0, 1}})
    ->ArgNames({"messages", "full"})
    ->Unit(benchmark::kMillisecond);

void BM_WholeAnswer(benchmark::State& state) {
  const int tokens = static_cast<int>(state.range(0));
  constexpr int kTokensPerSecond = 5000;
  constexpr int kTokensPerFrame = kTokensPerSecond * hv::ChatCubit::kStreamFrameMs / 1000;
  Window w(state.range(1) != 0);
  const hv::ChatRepository seeded = w.seed(20);
  for (auto _ : state) {
    hv::ChatRepository record = seeded;
    QString text;
    for (int t = 1; t <= tokens; ++t) {
      text += t % 97 == 0 ? QStringLiteral("\n\n") : t % 97 == 1 ? QStringLiteral("Word") : QStringLiteral(" word");
      if (t % kTokensPerFrame == 0 || t == tokens) record = w.publishAnswer(record, text);
    }
  }
  state.counters["tokens"] = tokens;
  state.counters["cpu/token"] = benchmark::Counter(
      static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeAnswer)
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {0, 1}})
    ->ArgNames({"tokens", "full"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
