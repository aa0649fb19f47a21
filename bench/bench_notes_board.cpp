// The notes board with 2,000 notes: cards are painted from a list model, never a widget
// per card, and a quiet refresh that changes one note repaints that card only.
//
// BM_FirstLayout: a loaded container reaches a fresh board and the first frame paints.
// BM_QuietRefresh: the service's list comes back with one note changed; the container
// merges it and the board paints the next frame.
// BM_ScrollFrame: one scroll step of the grid and the frame it paints (16.7 ms at 60 Hz).
#include "bench_support.h"

#include "api/vi_ro_zedi.h"
#include "notes/notes_cubit.h"
#include "notes/ui/workspace_notes_panel.h"

#include <QScrollArea>

#include <benchmark/benchmark.h>

namespace {

QList<hv::NoteRecord> benchNotes(int count) {
  QList<hv::NoteRecord> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    hv::NoteRecord n;
    n.noteId = QStringLiteral("n%1").arg(i);
    n.title = QStringLiteral("Note number %1").arg(i);
    n.items = {
        hv::NoteItem{QStringLiteral("Host"), QStringLiteral("server-%1.example.test").arg(i), false, true},
        hv::NoteItem{QStringLiteral("Password"), QStringLiteral("secret-%1").arg(i), true, true},
        hv::NoteItem{std::nullopt,
                     QStringLiteral("A longer line that the card wraps and the preview cuts after a while, %1").arg(i),
                     false, false}};
    n.tags = {QStringLiteral("tag%1").arg(i % 12), QStringLiteral("shared")};
    n.createdAt = QDateTime::fromMSecsSinceEpoch(1'750'000'000'000LL + i * 60'000LL);
    n.summarised = i % 7 ? std::optional<bool>(true) : std::optional<bool>(false);
    out << n;
  }
  return out;
}

/// A workspace container whose fetch answers `notes` at once (no network).
struct BenchNotes {
  QList<hv::NoteRecord> notes = benchNotes(2000);
  hv::NotesCubit cubit{[this]() -> QCoro::Task<QList<hv::NoteRecord>> {
    QList<hv::NoteRecord> copy = notes;  // a copy: the list stays for the next round
    co_return copy;
  }};
  BenchNotes() {
    hv::ViRoZedi::setToken(QStringLiteral("bench"));
    auto load = cubit.loadNotes();
    QCoreApplication::processEvents();
  }
};

void BM_FirstLayout(benchmark::State& state) {
  BenchNotes data;
  for (auto _ : state) {
    hv::WorkspaceNotesPanel board(QStringLiteral("Bench"), nullptr, &data.cubit);
    board.resize(1100, 800);
    board.show();
    QCoreApplication::processEvents();
    hv::bench::paintFrame(&board);
  }
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

void BM_QuietRefresh(benchmark::State& state) {
  BenchNotes data;
  hv::WorkspaceNotesPanel board(QStringLiteral("Bench"), nullptr, &data.cubit);
  board.resize(1100, 800);
  board.show();
  QCoreApplication::processEvents();
  hv::bench::paintFrame(&board);
  int round = 0;
  for (auto _ : state) {
    data.notes[5].title = QStringLiteral("Changed %1").arg(++round);
    auto refresh = data.cubit.refreshNotes();
    QCoreApplication::processEvents();
    hv::bench::paintFrame(&board);
  }
}
BENCHMARK(BM_QuietRefresh)->Unit(benchmark::kMillisecond);

void BM_ScrollFrame(benchmark::State& state) {
  BenchNotes data;
  hv::WorkspaceNotesPanel board(QStringLiteral("Bench"), nullptr, &data.cubit);
  board.resize(1100, 800);
  board.show();
  QCoreApplication::processEvents();
  hv::bench::scrollFrames(state, *board.gridScroll());
}
BENCHMARK(BM_ScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return hv::bench::runBenchmarks(argc, argv); }
