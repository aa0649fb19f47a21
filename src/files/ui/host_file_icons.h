#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace hv {

/// The kinds of rows of the host file browser, each with its own icon and colour.
enum class HostFileKind {
  folder,
  dart,
  jvm,
  python,
  script,
  data,
  markdown,
  diagram,
  text,
  shell,
  web,
  xml,
  sql,
  image,
  archive,
  pdf,
  rust,
  go,
  cFamily,
  other,
};

/// The kind of a file by the text after the last "." of its name, in lower case.
[[nodiscard]] HostFileKind hostFileKindOf(const QString& name);

/// The colour of a kind's icon on a palette.
[[nodiscard]] QColor hostFileKindColor(HostFileKind kind, bool isDark);

/// A kind's icon, `size` logical pixels square, in its colour.
[[nodiscard]] QPixmap hostFileKindPixmap(HostFileKind kind, int size, bool isDark, qreal devicePixelRatio);

/// Outlines of the browser's bar buttons (a 24-unit grid, see lineIcon).
namespace HostFileBrowserIcons {
[[nodiscard]] QString sidebar();
[[nodiscard]] QString arrowUp();
[[nodiscard]] QString reveal();
[[nodiscard]] QString copy();
[[nodiscard]] QString refresh();
[[nodiscard]] QString settings();
/// The preview's header: rendered view, raw source, close, open with the desktop.
[[nodiscard]] QString eye();
[[nodiscard]] QString code();
[[nodiscard]] QString close();
[[nodiscard]] QString openExternal();
}  // namespace HostFileBrowserIcons

}  // namespace hv
