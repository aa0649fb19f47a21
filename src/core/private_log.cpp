#include "core/private_log.h"

namespace hv {

Q_LOGGING_CATEGORY(lcPrivate, "hv.private", QtInfoMsg)

}  // namespace hv
