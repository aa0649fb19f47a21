#include "services/coder_tools_platform_io.h"

#include <QtGlobal>

namespace hv {

std::optional<QString> coderToolsPlatformId() {
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
  return QStringLiteral("linux-x64");
#else
  return std::nullopt;
#endif
}

}  // namespace hv
