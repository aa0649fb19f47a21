#include "build_dir.h"

// The only file of the support library that is given the build folder's absolute paths
// (see tests/CMakeLists.txt), so the rest compile alike in every folder and an area's
// test files can be compiled together.
namespace hv::test {

QString buildDir() { return QStringLiteral(HV_TEST_BINARY_DIR); }

QString sourceDir() { return QStringLiteral(HV_TEST_SOURCE_DIR); }

QString devServiceExecutable() { return QStringLiteral(HV_DEV_SERVICE_EXECUTABLE); }

}  // namespace hv::test
