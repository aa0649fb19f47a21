#pragma once
// Test programs hold all the test files of one area (tests/<area>/), each with its own
// QtTest class; the first argument names the file to run ("clock" for test_clock.cpp),
// the rest go to QtTest:
//   tests/test_core clock -functions
// A test file ends in one of these, in place of QtTest's own main macros:
//   HV_TEST_MAIN(Class)          with the application object QTEST_MAIN makes
//   HV_TEST_GUILESS_MAIN(Class)  with a QCoreApplication
//   HV_TEST_APPLESS_MAIN(Class)  with none
//   HV_TEST_CUSTOM_MAIN(argc, argv) { ... }  a main() of its own, under another name
// A program's files share its link (and in batched builds one compiler run), so names a
// file defines outside a class must differ from those of the other files of its area.

#include <QTest>

namespace hv::testing {

using TestMain = int (*)(int argc, char** argv);

// Registers the test of `sourceFile` (its __FILE__); returns true for a static's initialiser.
bool registerTest(const char* sourceFile, TestMain run);

}  // namespace hv::testing

#define HV_TEST_CONCAT_(a, b) a##b
#define HV_TEST_CONCAT(a, b) HV_TEST_CONCAT_(a, b)

#define HV_TEST_REGISTER_(id, TestObject, ...)                                 \
  static const bool HV_TEST_CONCAT(hvTestRegistered, id) =                     \
      ::hv::testing::registerTest(__FILE__, [](int argc, char** argv) -> int { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();     \
        __VA_ARGS__                                                            \
        TestObject tc;                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&tc, argc, argv);                                  \
      });

#define HV_TEST_MAIN(TestObject) HV_TEST_REGISTER_(__COUNTER__, TestObject, QTEST_MAIN_SETUP())
#define HV_TEST_GUILESS_MAIN(TestObject) HV_TEST_REGISTER_(__COUNTER__, TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define HV_TEST_APPLESS_MAIN(TestObject) HV_TEST_REGISTER_(__COUNTER__, TestObject, (void)argc; (void)argv;)

#define HV_TEST_CUSTOM_MAIN_(id, argc, argv)                                  \
  static int HV_TEST_CONCAT(hvTestMain, id)(int argc, char** argv);           \
  static const bool HV_TEST_CONCAT(hvTestRegistered, id) =                    \
      ::hv::testing::registerTest(__FILE__, &HV_TEST_CONCAT(hvTestMain, id)); \
  static int HV_TEST_CONCAT(hvTestMain, id)(int argc, char** argv)
#define HV_TEST_CUSTOM_MAIN(argc, argv) HV_TEST_CUSTOM_MAIN_(__COUNTER__, argc, argv)
