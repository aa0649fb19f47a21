#pragma once

#include "models/tag_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <utility>
#include <vector>

namespace hv {

/// The backend client of the tag cloud. Same token and path rules as AgentGroupApi,
/// but a non-2xx answer throws ApiException::fromResponse (a JSON "message" wins).
namespace TagsApi {

QCoro::Task<QList<TagSummary>> getTagCloud();
/// Entity type -> the items of that type carrying the tag, in the reply's order.
QCoro::Task<std::vector<std::pair<QString, QList<TagEntry>>>> getByTag(QString name);

}  // namespace TagsApi

}  // namespace hv
