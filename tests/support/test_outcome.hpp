#pragma once
// What a test process says of its tests beyond GoogleTest's own report, for ctest and for whoever
// runs the tests (scripts/test):
//   - a process whose every test skipped, and nothing failed, ends with the exit status
//     TESSALINE_ALL_SKIPPED_EXIT_CODE, which ctest reads as skipped (SKIP_RETURN_CODE,
//     cmake/ctest_gtest_suites.cmake): its line says "Skipped", not "Passed";
//   - each skipped test is named with its reason, the text given to GTEST_SKIP(), in the file
//     that TESSALINE_SKIP_REPORT names, when set (one write per process, appended: the processes
//     of a parallel run share it).
// A test process's main (tests/support/test_main.cpp, tests/support/qt/qt_test_main.cpp) returns
// runAllTests() instead of RUN_ALL_TESTS().

namespace testenv {

int runAllTests();

}  // namespace testenv
