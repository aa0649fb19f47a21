#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace hv {

/// The diagram host page on disk: the page asset with the mermaid library inlined,
/// written once into a folder of the user's cache that only the user may access.
namespace MermaidAssets {

/// The page's file URI, or nothing when it cannot be prepared (logged; the next call
/// tries again). Cached after the first success.
[[nodiscard]] std::optional<QString> hostPage();
/// The page's text, or nothing (logged). Cached after the first success.
[[nodiscard]] std::optional<QString> hostHtml();

/// hostHtml on a worker thread: composing the page reads and writes the 6 MB library. Every
/// caller shares the one preparation under way; a failed one is tried again by the next.
[[nodiscard]] QFuture<std::optional<QString>> hostHtmlLater();
/// Test seam: whether the page text was last prepared on a thread other than the one that
/// runs the application's event loop.
[[nodiscard]] bool lastPreparedOffTheMainThreadForTesting();

/// Test seam: forget the cached URI and text.
void resetForTesting();

}  // namespace MermaidAssets
}  // namespace hv
