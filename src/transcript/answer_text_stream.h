#pragma once

#include "transcript/answer_text.h"

#include <QString>

#include <deque>
#include <vector>

namespace hv {

/// The answer-text chain for an answer that grows while it streams. The text is cut into
/// pieces at blank lines where no rewrite of the chain can reach across (no bracket, tag
/// or call left open before the cut); each piece's rewrites are kept, so a new chunk costs
/// the pieces it touched. The steps that read the whole answer (the source list at its
/// end, the gallery of stand-alone images, the balancing of open constructs) work from
/// the pieces' results. `update` gives what prepareAnswerText gives for the same text.
class StreamedAnswerText {
 public:
  /// A piece is at least this many characters (its first cut is the first safe blank line
  /// after them): each piece costs a pass of every rewrite, and 200,000 one-line paragraphs
  /// as pieces of their own took seconds. A blank line inside a piece is a cut not taken;
  /// the result is the same. Tests pass 0 to cut at every safe blank line.
  static constexpr qsizetype kMinPieceChars = 2048;

  explicit StreamedAnswerText(int port, SandboxLinks links = SandboxLinks::current(),
                              qsizetype minPieceChars = kMinPieceChars);

  [[nodiscard]] PreparedAnswer update(const QString& text);

  /// Pieces whose rewrites were computed, since construction (for tests and benchmarks).
  [[nodiscard]] int piecesPrepared() const { return piecesPrepared_; }
  /// Pieces whose citation links and stand-alone images were computed.
  [[nodiscard]] int piecesFinished() const { return piecesFinished_; }

 private:
  /// What balancing a cut-off answer needs to know of a text.
  struct Marks {
    qsizetype fences = 0;        ///< "```"
    qsizetype stars = 0;         ///< "**" outside code (see countBoldRuns), from outside a fence
    qsizetype starsInFence = 0;  ///< the same, from inside a fence
    qsizetype ticks = 0;         ///< "`" outside fences
    Marks& operator+=(const Marks& o);
  };
  struct Piece {
    SandboxArtifactPasses local;  ///< the text after the per-piece rewrites
  };
  struct Finished {
    QString text;  ///< after citation links
    Marks marks;
    int images = 0;  ///< stand-alone image lines
    QString withoutImages;
    Marks marksWithoutImages;
    std::vector<_ImageRef> gallery;
  };
  [[nodiscard]] Piece prepare(const QString& raw);
  [[nodiscard]] Finished finish(const QString& local, const QMap<int, QString>& sources);
  [[nodiscard]] static Marks marksOf(const QString& text);
  void reset();

  int port_;
  SandboxLinks links_;
  qsizetype minPieceChars_;
  QString stableRaw_;          ///< the text up to the end of the last cut: its pieces stay
  std::vector<Piece> stable_;  ///< the pieces before the last cut
  QString stableJoined_;       ///< their rewritten texts, joined as in the answer
  /// Their finished forms for `sourcesKey_`; a deque, since update() keeps pointers into it
  /// while it appends.
  std::deque<Finished> finishedStable_;
  quint64 sourcesKey_ = 0;
  int piecesPrepared_ = 0;
  int piecesFinished_ = 0;
};

}  // namespace hv
