#pragma once

#include "chat/attachment_draft.h"
#include "courses/tovrin_models.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace hv::lesson_view {

/// The lesson viewer's decisions, free of widgets: which facets the rail lists, which one
/// shows, where a source link leads, and what the hand-off to the chat and the export carry.

/// A topic the service is still writing ("queued" or "running").
[[nodiscard]] bool stillGenerating(const TovrinTopic& topic);
/// The keys of the topic's facets, in the order the service wrote them.
[[nodiscard]] QStringList generatedFacets(const TovrinTopic& topic);
/// While generating: the nine requested facets in their order, then any other generated
/// key; otherwise the generated facets.
[[nodiscard]] QStringList railFacets(const TovrinTopic& topic);
/// The facet shown for the user's choice: the choice when the rail lists it, else the
/// first generated facet ("" when there is none).
[[nodiscard]] QString shownFacet(const TovrinTopic& topic, const QString& selected);
/// The choice after a load: kept when the topic has it (or has no facets), else the first
/// generated facet.
[[nodiscard]] QString selectionAfterLoad(const TovrinTopic& topic, const QString& selected);

/// What following a source link does.
enum class SourceKind {
  Web,    ///< http, https or mailto: the default browser
  Code,   ///< "code://<path>[:line]": a file of the open project
  Other,  ///< refused: "Cannot open source: <url>"
};
[[nodiscard]] SourceKind sourceKindOf(const QString& url);

/// The path of a "code://" link: what follows the scheme, without a trailing ":<digits>"
/// (or a bare ":"), trimmed.
[[nodiscard]] QString _codeRelPath(const QString& url);
/// `root` without trailing "/" or "\", "/", then `relPath` without leading ones.
[[nodiscard]] QString _joinHost(const QString& root, const QString& relPath);

/// Where a "code://" link leads inside the project's host folder `root`.
struct CodeSourceTarget {
  enum class Outcome {
    Open,     ///< `path` is an existing file under the root
    NoRoot,   ///< no open project with a host folder
    Ignored,  ///< the link names no path
    Refused,  ///< absolute, "..", a link leading out, or not an existing file
  };
  Outcome outcome = Outcome::Refused;
  /// The file to open (resolved, links followed) when `outcome` is Open.
  QString path;
};
/// Resolves a "code://" url under `root` with the project's path rules: the path must be
/// relative, hold no ".." piece, and lead (symbolic links followed) to an existing file
/// at or below the root.
[[nodiscard]] CodeSourceTarget resolveCodeSource(const QString& url, const std::optional<QString>& root);

/// The facet's text at `level` as a markdown attachment for the chat: the facet's level
/// field ("code_output" for code, "mermaid_diagram" for diagrams, "content" for the rest),
/// trimmed and cut to kMaxAttachmentChars. None when the facet or the field is blank.
[[nodiscard]] std::optional<AttachmentDraft> _facetAttachment(const TovrinTopic& topic, const QString& facetKey,
                                                              const QString& level);
inline constexpr qsizetype kMaxAttachmentChars = 49'152;

/// The text put into the chat input by "Ask Tovrin".
[[nodiscard]] QString askText(const QString& title, const QString& level);
/// The prompt of an export the course agent makes: "PDF", "image" or "video" (empty for
/// another kind).
[[nodiscard]] QString delegatePrompt(const QString& kind, const QString& title, const QString& level);
/// The suggested name of the Markdown export: the title's runs of letters and digits in
/// lower case, joined by "-" ("topic" when none), then ".md".
[[nodiscard]] QString exportFileName(const QString& title);

}  // namespace hv::lesson_view
