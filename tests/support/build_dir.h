#pragma once

#include <QString>

namespace hv::test {

/// The build folder the tests were built in, where built programs are and where renders
/// are saved for people to look at.
[[nodiscard]] QString buildDir();

/// The tests' source folder (tests/), for the files they read from it.
[[nodiscard]] QString sourceDir();

/// The development service built beside the tests.
[[nodiscard]] QString devServiceExecutable();

}  // namespace hv::test
