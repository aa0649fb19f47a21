#include "build_dir.h"

// The only file of the support library that is given the build folder's absolute paths
// (see tests/CMakeLists.txt), so the rest compile alike in every folder.
namespace hv::test {

QString buildDir() { return QStringLiteral(HV_TEST_BINARY_DIR); }

QString devServiceExecutable() { return QStringLiteral(HV_DEV_SERVICE_EXECUTABLE); }

}  // namespace hv::test
