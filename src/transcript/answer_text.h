#pragma once

#include <QMap>
#include <QString>
#include <QStringView>

#include <functional>
#include <utility>
#include <vector>

namespace hv {

/// A file of the code sandbox named in an answer: the URL that serves it, its last path
/// segment as written and its lower-cased extension ("" without a ".").
struct _SandboxArtifact {
  QString url;
  QString name;
  QString ext;

  [[nodiscard]] bool isImage() const;
  bool operator==(const _SandboxArtifact&) const = default;
};

/// One image of an answer's gallery.
struct _ImageRef {
  QString url;
  bool operator==(const _ImageRef&) const = default;
};

/// Where sandbox files are served from at this moment: the bridge's sandbox mode ("local"
/// serves them from the container on localhost:<port>; any other mode from the backend,
/// signed with the current ticket) and the backend's host, which counts as a sandbox host.
struct SandboxLinks {
  QString mode = QStringLiteral("local");
  std::function<QString(const QString&)> sign = {};  ///< none: cloud URLs stay unsigned
  QString backendHost = {};

  /// The bridge supervisor's mode, the ticket store's signer and the backend's host.
  [[nodiscard]] static SandboxLinks current();
};

/// The sandbox image extensions ("png", "jpg", ..., "svg", "ico", "tiff", "tif").
[[nodiscard]] bool isSandboxImageExt(const QString& ext);

/// The occurrences of `needle` in `text` found left to right, each search starting after the
/// last match: "***" holds one "**" and "````" one "```" (QString::count counts overlaps).
[[nodiscard]] qsizetype countWholeRuns(const QString& text, QLatin1String needle);
/// `text` without those occurrences.
[[nodiscard]] QString withoutWholeRuns(const QString& text, QLatin1String needle);
/// The "**" runs of `text` that can be bold marks, counted as countWholeRuns counts them but
/// outside code: not between two fences ("```", each one opening or closing, from
/// `inFence` at the start) and not inside a code span (a backtick opens or closes one; a
/// blank line ends it). A "**" in code (Python's `**kwargs`, a power) closes no bold.
[[nodiscard]] qsizetype countBoldRuns(QStringView text, bool inFence);

[[nodiscard]] QString _stripLeakedPipeTokens(const QString& text);
[[nodiscard]] QString _removeProposeUiCalls(const QString& text);
[[nodiscard]] QString _replaceListingTags(const QString& text);
[[nodiscard]] QString _convertImageNotes(const QString& text);
[[nodiscard]] QString _convertHtmlImages(const QString& text);
[[nodiscard]] QString _convertExternalImageLinks(const QString& text);
[[nodiscard]] QString _extOfUrl(const QString& url);
[[nodiscard]] bool _isSandboxPath(const QString& path);
[[nodiscard]] QString _sandboxHttpUrl(const QString& pathOrUrl, int port,
                                      const SandboxLinks& links = SandboxLinks::current());
/// Whether a host (with or without ":port") is one the sandbox serves from: localhost,
/// 127.0.0.0/8, ::1, 0.0.0.0, a single-label name (a container) or the backend's host.
[[nodiscard]] bool isSandboxHost(const QString& hostAndPort, const QString& backendHost);
[[nodiscard]] QString _clean(const QString& s);
[[nodiscard]] QString _extOf(const QString& s);
[[nodiscard]] std::pair<QString, std::vector<_SandboxArtifact>> _extractSandboxArtifacts(
    const QString& text, int port, const SandboxLinks& links = SandboxLinks::current());
/// The sandbox-artifact passes' text and what each collecting pass found, in text order
/// and not yet de-duplicated: sandbox images at a sandbox host, then bare sandbox URLs.
struct SandboxArtifactPasses {
  QString text;
  std::vector<_SandboxArtifact> images;
  std::vector<_SandboxArtifact> bareUrls;
};
[[nodiscard]] SandboxArtifactPasses sandboxArtifactPasses(const QString& text, int port, const SandboxLinks& links);
/// The artifacts of consecutive pieces of one text, as the passes over the whole text
/// collect them: every image first, then every bare URL, each URL once.
[[nodiscard]] std::vector<_SandboxArtifact> collectArtifacts(const std::vector<const SandboxArtifactPasses*>& pieces);
/// The numbered source list at the end of a text (with its heading), read from the last
/// line up: the sources by number and how much of the text comes before the list (all
/// of it when there is none). Its cost is the list's length, not the text's.
struct SourcesTail {
  QMap<int, QString> sources;
  qsizetype keep = 0;
};
[[nodiscard]] SourcesTail sourcesTail(QStringView text);
[[nodiscard]] std::pair<QString, QMap<int, QString>> _extractSourcesFromText(const QString& text);
[[nodiscard]] QString _injectCitationLinks(const QString& text, const QMap<int, QString>& sources);
[[nodiscard]] std::pair<QString, std::vector<_ImageRef>> _extractStandaloneImages(const QString& text);
[[nodiscard]] QString _normalizeMarkdown(const QString& text);

/// What the chain makes of an answer's text.
struct PreparedAnswer {
  QString markdown;                         ///< handed to the renderer
  std::vector<_SandboxArtifact> fileCards;  ///< sandbox files that are not images
  std::vector<_ImageRef> gallery;           ///< stand-alone images lifted out (two or more)
  /// The text ends inside a code fence (it is still streaming); `markdown` closes it.
  bool fenceLeftOpen = false;
  bool operator==(const PreparedAnswer&) const = default;
};

/// The whole chain, in order: leaked tokens, tool-call text, listing tags, image notes,
/// HTML images, web image links, sandbox artifacts, citations, stand-alone images, and
/// balancing of constructs a cut-off answer left open.
[[nodiscard]] PreparedAnswer prepareAnswerText(const QString& text, int port,
                                               const SandboxLinks& links = SandboxLinks::current());

}  // namespace hv
