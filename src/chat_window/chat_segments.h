#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace hv {

/// One piece of an agent message: reasoning the model wrote between think tags, or
/// answer text for the reader. The text is trimmed and never empty.
struct Segment {
  QString text;
  bool thinking = false;

  bool operator==(const Segment&) const = default;
};

/// Cuts an agent message into reasoning and answer segments, in text order. "<think>" and
/// "<thinking>" (exact case) open reasoning that runs to their closing tag, or to the end
/// of the text while it is still streaming. Answer text loses stray think tags and the
/// channel markers of reasoning models; reasoning text is kept as written.
/// `plainPrefix`: how many leading characters the caller knows to hold no reasoning marker
/// (a streamed answer whose earlier text had none); only the rest is searched for one.
[[nodiscard]] QList<Segment> splitSegments(const QString& text, qsizetype plainPrefix = 0);

/// Whether `text` from `from` on may hold reasoning: "think" or "channel" in any case.
[[nodiscard]] bool mayHoldReasoning(const QString& text, qsizetype from = 0);

/// The text without its mermaid fences (trimmed) and the diagram sources (trimmed, empty
/// ones left out), in order of appearance.
[[nodiscard]] std::pair<QString, QStringList> extractMermaidBlocks(const QString& text);

/// The name over an agent's answers, from the chat's selected agent: the general agent
/// (or none) reads "Halvenor AI", the others by their display name.
[[nodiscard]] QString agentHeaderName(const QString& selectedAgentName);

/// The window width from which a floating answer with diagrams shows them beside its text.
inline constexpr int kDiagramSplitMinWidth = 720;

}  // namespace hv
