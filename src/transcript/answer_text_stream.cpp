#include "transcript/answer_text_stream.h"

#include <QRegularExpression>
#include <QSet>

#include <array>
#include <deque>

namespace hv {

namespace {

/// Finds the blank lines where a text may be cut: no rewrite of the chain can match
/// across a "\n\n" when the text before it (since the last cut) leaves no "[", "(", "<" or
/// "【" open and holds no tool-call text (whose removal spans lines).
class CutScanner {
 public:
  /// The offset of the next cut's blank line at or after `from` and not before `earliest`,
  /// or -1; `from` moves past what was read.
  qsizetype next(QStringView text, qsizetype& from, qsizetype earliest) {
    for (qsizetype i = from; i < text.size(); ++i) {
      const char16_t c = text[i].unicode();
      if (c == u'\n' && i >= earliest && i + 1 < text.size() && text[i + 1] == u'\n' && !toolCall_ &&
          open_ == std::array<bool, 4>{}) {
        from = i + 2;
        return i;
      }
      for (std::size_t k = 0; k < kPairs.size(); ++k) {
        if (c == kPairs[k].first) open_[k] = true;
        if (c == kPairs[k].second) open_[k] = false;
      }
      if (c == u'p' && text.mid(i, 7) == QLatin1String("propose")) toolCall_ = true;
    }
    from = text.size();
    return -1;
  }

 private:
  static constexpr std::array<std::pair<char16_t, char16_t>, 4> kPairs{
      {{u'[', u']'}, {u'(', u')'}, {u'<', u'>'}, {u'\u3010', u'\u3011'}}};
  std::array<bool, 4> open_{};
  bool toolCall_ = false;
};

const QRegularExpression& standaloneImage() {
  static const QRegularExpression re(QStringLiteral("^[ \\t]*!\\[([^\\[\\]]*)\\]\\(([^\\)\\n]+)\\)[ \\t]*$"),
                                     QRegularExpression::MultilineOption);
  return re;
}

/// Runs of three or more line breaks become one blank line.
QString collapseBlankRuns(const QString& text) {
  QString out;
  out.reserve(text.size());
  int run = 0;
  for (QChar c : text) {
    run = c == u'\n' ? run + 1 : 0;
    if (run <= 2) out += c;
  }
  return out;
}

quint64 keyOf(const QMap<int, QString>& sources) {
  size_t h = qHash(sources.size());
  for (auto it = sources.cbegin(); it != sources.cend(); ++it) h = qHashMulti(h, it.key(), it.value());
  return h;
}

QString balanced(QString text, qsizetype fences, qsizetype stars, qsizetype ticks) {
  // As the whole-text chain balances: an open fence, then bold, then inline code.
  if (fences % 2 == 1) text += QStringLiteral("\n```");
  if (stars % 2 == 1) text += QStringLiteral("**");
  if (ticks % 2 == 1) text += u'`';
  return text;
}

}  // namespace

StreamedAnswerText::StreamedAnswerText(int port, SandboxLinks links, qsizetype minPieceChars)
    : port_(port), links_(std::move(links)), minPieceChars_(minPieceChars) {}

StreamedAnswerText::Marks& StreamedAnswerText::Marks::operator+=(const Marks& o) {
  // The piece after this text starts inside a fence when this text left one open.
  const bool open = fences % 2 == 1;
  stars += open ? o.starsInFence : o.stars;
  starsInFence += open ? o.stars : o.starsInFence;
  fences += o.fences;
  ticks += o.ticks;
  return *this;
}

StreamedAnswerText::Marks StreamedAnswerText::marksOf(const QString& text) {
  const QLatin1String fence("```");
  return {countWholeRuns(text, fence), countBoldRuns(text, false), countBoldRuns(text, true),
          withoutWholeRuns(text, fence).count(u'`')};
}

void StreamedAnswerText::reset() {
  stableRaw_.clear();
  stable_.clear();
  stableJoined_.clear();
  finishedStable_.clear();
}

StreamedAnswerText::Piece StreamedAnswerText::prepare(const QString& raw) {
  QString t = _stripLeakedPipeTokens(raw);
  t = _removeProposeUiCalls(t);
  t = _replaceListingTags(t);
  t = _convertImageNotes(t);
  t = _convertHtmlImages(t);
  t = _convertExternalImageLinks(t);
  ++piecesPrepared_;
  return Piece{sandboxArtifactPasses(t, port_, links_)};
}

StreamedAnswerText::Finished StreamedAnswerText::finish(const QString& local, const QMap<int, QString>& sources) {
  ++piecesFinished_;
  Finished f;
  f.text = sources.isEmpty() ? local : _injectCitationLinks(local, sources);
  f.marks = marksOf(f.text);
  for (auto it = standaloneImage().globalMatch(f.text); it.hasNext();) {
    f.gallery.push_back({it.next().captured(2).trimmed()});
    ++f.images;
  }
  if (f.images) {
    f.withoutImages = QString(f.text).remove(standaloneImage());
    f.marksWithoutImages = marksOf(f.withoutImages);
  } else {
    f.withoutImages = f.text;
    f.marksWithoutImages = f.marks;
  }
  return f;
}

PreparedAnswer StreamedAnswerText::update(const QString& text) {
  // The pieces before the last cut stay while the text only grew after it.
  if (!QStringView(text).startsWith(stableRaw_)) reset();
  CutScanner scanner;
  for (qsizetype from = stableRaw_.size(), cut;
       (cut = scanner.next(text, from, stableRaw_.size() + minPieceChars_)) >= 0;) {
    const qsizetype start = stableRaw_.size();
    stable_.push_back(prepare(text.mid(start, cut - start)));
    if (stable_.size() > 1) stableJoined_ += QLatin1String("\n\n");
    stableJoined_ += stable_.back().local.text;
    stableRaw_ += QStringView(text).mid(start, from - start);
    scanner = CutScanner();
  }
  const Piece open = prepare(text.mid(stableRaw_.size()));

  PreparedAnswer out;
  std::vector<const SandboxArtifactPasses*> passes;
  passes.reserve(stable_.size() + 1);
  for (const Piece& p : stable_) passes.push_back(&p.local);
  passes.push_back(&open.local);
  for (auto& a : collectArtifacts(passes))
    if (!a.isImage()) out.fileCards.push_back(std::move(a));

  // The source list at the end: only the pieces before it stay, the last perhaps in part.
  const QString joined = stable_.empty() ? open.local.text : stableJoined_ + QLatin1String("\n\n") + open.local.text;
  const SourcesTail tail = sourcesTail(joined);
  if (const quint64 key = keyOf(tail.sources); key != sourcesKey_) {
    finishedStable_.clear();
    sourcesKey_ = key;
  }
  const bool cutTail = !tail.sources.isEmpty();
  std::vector<const Finished*> done;
  std::deque<Finished> fresh;  // `done` points into it while it grows
  qsizetype start = 0;
  for (std::size_t i = 0; i <= stable_.size(); ++i) {
    if (cutTail && start >= tail.keep) break;
    const QString& local = i < stable_.size() ? stable_[i].local.text : open.local.text;
    const qsizetype end = start + local.size();
    if (i < stable_.size() && (!cutTail || end <= tail.keep)) {
      while (finishedStable_.size() <= i)
        finishedStable_.push_back(finish(stable_[finishedStable_.size()].local.text, tail.sources));
      done.push_back(&finishedStable_[i]);
    } else {
      fresh.push_back(
          finish(!cutTail || end <= tail.keep ? local : joined.mid(start, tail.keep - start), tail.sources));
      done.push_back(&fresh.back());
    }
    start = end + 2;
  }

  // Stand-alone images go to the gallery when there are two or more.
  int images = 0;
  Marks marks;
  for (const Finished* f : done) images += f->images;
  QString result;
  if (images < 2 && !cutTail) {
    for (const Finished* f : done) marks += f->marks;
    result = joined;
  } else {
    const bool gallery = images >= 2;
    QSet<QString> seen;
    for (std::size_t i = 0; i < done.size(); ++i) {
      if (i) result += QLatin1String("\n\n");
      result += gallery ? done[i]->withoutImages : done[i]->text;
      marks += gallery ? done[i]->marksWithoutImages : done[i]->marks;
      if (!gallery) continue;
      for (const _ImageRef& image : done[i]->gallery) {
        if (seen.contains(image.url)) continue;
        seen.insert(image.url);
        out.gallery.push_back(image);
      }
    }
    if (gallery) result = collapseBlankRuns(result).trimmed();
  }
  out.markdown = balanced(std::move(result), marks.fences, marks.stars, marks.ticks);
  out.fenceLeftOpen = marks.fences % 2 == 1;
  return out;
}

}  // namespace hv
