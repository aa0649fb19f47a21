#pragma once

#include <QMap>
#include <QString>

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
[[nodiscard]] std::pair<QString, QMap<int, QString>> _extractSourcesFromText(const QString& text);
[[nodiscard]] QString _injectCitationLinks(const QString& text, const QMap<int, QString>& sources);
[[nodiscard]] std::pair<QString, std::vector<_ImageRef>> _extractStandaloneImages(const QString& text);
[[nodiscard]] QString _normalizeMarkdown(const QString& text);

/// What the chain makes of an answer's text.
struct PreparedAnswer {
  QString markdown;                         ///< handed to the renderer
  std::vector<_SandboxArtifact> fileCards;  ///< sandbox files that are not images
  std::vector<_ImageRef> gallery;           ///< stand-alone images lifted out (two or more)
  bool operator==(const PreparedAnswer&) const = default;
};

/// The whole chain, in order: leaked tokens, tool-call text, listing tags, image notes,
/// HTML images, web image links, sandbox artifacts, citations, stand-alone images, and
/// balancing of constructs a cut-off answer left open.
[[nodiscard]] PreparedAnswer prepareAnswerText(const QString& text, int port,
                                               const SandboxLinks& links = SandboxLinks::current());

}  // namespace hv
