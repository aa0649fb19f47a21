#pragma once

#include <QByteArray>
#include <QString>

namespace hv {

/// The phone's web page of the LAN share: browse, search, sort, download and upload.
/// `token` is embedded as a JSON string so the page's script adds it to every request.
[[nodiscard]] QByteArray phonePageHtml(const QString& token);

}  // namespace hv
