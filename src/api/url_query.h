#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

namespace hv {

/// A query built from decoded key/value pairs, in order, with every character that
/// is not unreserved percent-encoded. QUrlQuery alone leaves "+" as it is, which
/// servers read as a blank: a search for "c++" must arrive as "c++".
[[nodiscard]] inline QUrlQuery urlQuery(const QList<QPair<QString, QString>>& items) {
  QUrlQuery query;
  for (const auto& [key, value] : items)
    query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                       QString::fromLatin1(QUrl::toPercentEncoding(value)));
  return query;
}

}  // namespace hv
