#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// The small line and filled icons of the integration screens, drawn in any colour.
enum class IntegrationIcon {
  Puzzle,
  Hub,
  Edit,
  Delete,
  Key,
  Pencil,
  Visibility,
  VisibilityOff,
  AddCircle,
  CheckCircle,
  OpenInNew,
  Refresh,
  Error,
  Folder,
  Close,
  Search,
};

[[nodiscard]] QPixmap integrationPixmap(IntegrationIcon icon, int size, const QColor& color,
                                        qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon integrationIcon(IntegrationIcon icon, int size, const QColor& color);

/// A bundled one-colour SVG (a brand logo) drawn `size` pixels square in `color`; a null
/// pixmap when the resource is missing.
[[nodiscard]] QPixmap tintedSvg(const QString& resource, int size, const QColor& color, qreal devicePixelRatio = 2.0);

}  // namespace hv
