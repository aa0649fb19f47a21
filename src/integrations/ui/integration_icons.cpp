#include "integrations/ui/integration_icons.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are only linked in when something names them.
static void initIntegrationAssets() { Q_INIT_RESOURCE(integrations); }

namespace hv {

namespace {

const char* pathOf(IntegrationIcon icon) {
  switch (icon) {
    case IntegrationIcon::Puzzle:
      return "M20.5 11H19V7a2 2 0 0 0-2-2h-4V3.5a2.5 2.5 0 0 0-5 0V5H4a2 2 0 0 0-2 2v3.8h1.5a2.7 2.7 0 0 1 0 "
             "5.4H2V20a2 2 0 "
             "0 0 2 2h3.8v-1.5a2.7 2.7 0 0 1 5.4 0V22H17a2 2 0 0 0 2-2v-4h1.5a2.5 2.5 0 0 0 0-5z";
    case IntegrationIcon::Hub:
      return "M8.4 18.2a2 2 0 1 1-3.6-1.6 2 2 0 0 1 3.6 1.6zM12 3a2 2 0 1 0 0 4 2 2 0 0 0 0-4zm7.2 13.6a2 2 0 1 0 0 4 "
             "2 2 0 "
             "0 0 0-4zM12 9.5a2.5 2.5 0 1 0 0 5 2.5 2.5 0 0 0 0-5zm-.7-2.4h1.4v2.5h-1.4zM7.3 16.2l2.8-2.1.8 1.1-2.8 "
             "2.1zm6.6-1 .8-1.1 2.8 2.1-.8 1.1z";
    case IntegrationIcon::Edit:
    case IntegrationIcon::Pencil:
      return "M3 17.25V21h3.75L17.81 9.94l-3.75-3.75L3 17.25zM20.71 7.04a1 1 0 0 0 0-1.41l-2.34-2.34a1 1 0 0 0-1.41 "
             "0l-1.83 1.83 3.75 3.75 1.83-1.83z";
    case IntegrationIcon::Delete:
      return "M6 19a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2V7H6v12zM19 4h-3.5l-1-1h-5l-1 1H5v2h14V4z";
    case IntegrationIcon::Key:
      return "M12.65 10A6 6 0 1 0 12.65 14H17v4h4v-4h2v-4H12.65zM7 14a2 2 0 1 1 0-4 2 2 0 0 1 0 4z";
    case IntegrationIcon::Visibility:
      return "M12 4.5C7 4.5 2.7 7.6 1 12c1.7 4.4 6 7.5 11 7.5s9.3-3.1 11-7.5c-1.7-4.4-6-7.5-11-7.5zM12 17a5 5 0 1 1 "
             "0-10 5 "
             "5 0 0 1 0 10zm0-8a3 3 0 1 0 0 6 3 3 0 0 0 0-6z";
    case IntegrationIcon::VisibilityOff:
      return "M12 7a5 5 0 0 1 5 5c0 .65-.13 1.26-.36 1.83l2.92 2.92A11.8 11.8 0 0 0 23 12c-1.73-4.39-6-7.5-11-7.5-1.4 "
             "0-2.74.25-3.98.7l2.16 2.16C10.74 7.13 11.35 7 12 7zM2 4.27l2.28 2.28.46.46A11.8 11.8 0 0 0 1 12c1.73 "
             "4.39 "
             "6 7.5 11 7.5 1.55 0 3.03-.3 4.38-.84l.42.42L19.73 22 21 20.73 3.27 3 2 4.27zM7.53 9.8l1.55 1.55A2.8 2.8 "
             "0 "
             "0 0 9 12a3 3 0 0 0 3 3c.22 0 .44-.03.65-.08l1.55 1.55A5 5 0 0 1 7.53 9.8zm4.31-.78 3.15 3.15.02-.16a3 3 "
             "0 "
             "0 0-3-3l-.17.01z";
    case IntegrationIcon::AddCircle:
      return "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm5 11h-4v4h-2v-4H7v-2h4V7h2v4h4v2z";
    case IntegrationIcon::CheckCircle:
      return "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm-2 15-5-5 1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z";
    case IntegrationIcon::OpenInNew:
      return "M19 19H5V5h7V3H5a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-7h-2v7zM14 3v2h3.59l-9.83 9.83 1.41 "
             "1.41L19 6.41V10h2V3h-7z";
    case IntegrationIcon::Refresh:
      return "M17.65 6.35A7.96 7.96 0 0 0 12 4a8 8 0 1 0 7.73 10h-2.08A6 6 0 1 1 12 6c1.66 0 3.14.69 4.22 1.78L13 "
             "11h7V4l-2.35 2.35z";
    case IntegrationIcon::Error:
      return "M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm1 15h-2v-2h2v2zm0-4h-2V7h2v6z";
    case IntegrationIcon::Folder:
      return "M10 4H4a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h16a2 2 0 0 0 2-2V8a2 2 0 0 0-2-2h-8l-2-2z";
    case IntegrationIcon::Close:
      return "M19 6.41 17.59 5 12 10.59 6.41 5 5 6.41 10.59 12 5 17.59 6.41 19 12 13.41 17.59 19 19 17.59 13.41 12z";
    case IntegrationIcon::Search:
      return "M15.5 14h-.79l-.28-.27A6.47 6.47 0 0 0 16 9.5 6.5 6.5 0 1 0 9.5 16c1.61 0 3.09-.59 "
             "4.23-1.57l.27.28v.79l5 "
             "4.99L20.49 19l-4.99-5zm-6 0C7.01 14 5 11.99 5 9.5S7.01 5 9.5 5 14 7.01 14 9.5 11.99 14 9.5 14z";
  }
  return "";
}

QPixmap render(QSvgRenderer& renderer, int size, const QColor& color, qreal dpr) {
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  if (!renderer.isValid()) return pixmap;
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  renderer.render(&p, QRectF(0, 0, size, size));
  // Keep the shape, take the colour.
  p.setCompositionMode(QPainter::CompositionMode_SourceIn);
  p.fillRect(QRectF(0, 0, size, size), color);
  return pixmap;
}

}  // namespace

QPixmap integrationPixmap(IntegrationIcon icon, int size, const QColor& color, qreal devicePixelRatio) {
  const QByteArray svg =
      QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"") + pathOf(icon) +
      QByteArrayLiteral("\"/></svg>");
  QSvgRenderer renderer(svg);
  return render(renderer, size, color, devicePixelRatio);
}

QIcon integrationIcon(IntegrationIcon icon, int size, const QColor& color) {
  return QIcon(integrationPixmap(icon, size, color));
}

QPixmap tintedSvg(const QString& resource, int size, const QColor& color, qreal devicePixelRatio) {
  static const bool initialised = [] {
    initIntegrationAssets();
    return true;
  }();
  Q_UNUSED(initialised);
  if (!QFile::exists(resource)) return {};
  QSvgRenderer renderer(resource);
  return render(renderer, size, color, devicePixelRatio);
}

}  // namespace hv
