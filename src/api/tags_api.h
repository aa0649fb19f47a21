#pragma once

#include "models/tag_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace hv {

/// The backend client of the tag cloud, with the token and path rules of the other
/// backend clients. Before any sign-in throws ApiException "Auth token not set" (401);
/// a non-2xx answer throws ApiException::fromResponse (a JSON "message" wins); any
/// other failure (transport, a reply of the wrong
/// shape, a name that is empty, "." or "..") throws ApiException "Network error".
namespace TagsApi {

QCoro::Task<QList<TagSummary>> getTagCloud();
/// Entity type -> the items of that type carrying the tag, in the reply's order.
QCoro::Task<std::vector<std::pair<QString, QList<TagEntry>>>> getByTag(QString name);

}  // namespace TagsApi

}  // namespace hv
