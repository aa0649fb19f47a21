// The main() of every test program: runs the one test file the first argument names.

#include "test_main.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace hv::testing {
namespace {

std::map<std::string, TestMain>& tests() {
  static std::map<std::string, TestMain> all;
  return all;
}

// ".../tests/core/test_clock.cpp" -> "clock"
std::string testName(const char* sourceFile) {
  std::string name(sourceFile);
  if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  if (name.rfind("test_", 0) == 0) name.erase(0, 5);
  return name;
}

}  // namespace

bool registerTest(const char* sourceFile, TestMain run) {
  const bool fresh = tests().emplace(testName(sourceFile), run).second;
  if (!fresh) {
    std::fprintf(stderr, "two test files are named %s\n", testName(sourceFile).c_str());
    std::abort();
  }
  return true;
}

}  // namespace hv::testing

int main(int argc, char** argv) {
  const auto& tests = hv::testing::tests();
  const auto found = argc > 1 ? tests.find(argv[1]) : tests.end();
  if (found == tests.end()) {
    std::fprintf(stderr, "usage: %s <test> [QtTest options]\ntests:", argc > 0 ? argv[0] : "test");
    for (const auto& [name, run] : tests) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The script engines compile the bundled highlight.js and MathJax on their own threads,
  // and the compiler warns hundreds of times about their minified names. QtTest's message
  // handler reads the current test's name, which the main thread frees as it moves on to
  // the next test: a warning at that moment was a use after free under the address
  // sanitizer. The warnings say nothing about the code under test.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.qml.compiler.warning=false"));
  // QtTest sees the program's name and the options after the test's name.
  std::vector<char*> args{argv[0]};
  args.insert(args.end(), argv + 2, argv + argc);
  args.push_back(nullptr);
  int count = argc - 1;
  return found->second(count, args.data());
}
