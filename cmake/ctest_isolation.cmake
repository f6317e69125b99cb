# Read by ctest, when it registers the tests of a folder (cmake/ctest_gtest_suites.cmake,
# tests/fuzz/CMakeLists.txt).
#
# tessaline_add_isolated_test(NAME SCRATCH COMMAND...): adds the test NAME, which runs COMMAND in
# a world of its own, a folder under SCRATCH/<NAME, "/" read as "-"> made when the test starts
# (under $TESSALINE_SCRATCH/test-scratch/ instead when that is set as ctest runs: a user running
# the tests of a build another user made, which that user may only read), through the program
# TESSALINE_RUN_IN_OWN_FOLDERS names (tests/support/own_folders: its own home, temporary and
# runtime folders, the developer's own settings unset). Registering tests makes and removes nothing, so a listing
# (`ctest -N`) or another ctest in the same build folder never touches the folders of a test
# running meanwhile.
#
# So no test writes into the developer's home or the machine's temporary folder through the
# environment, and no two tests share a file there; scripts/test fails when a test wrote past
# them into /tmp or a home folder (scripts/no-writes-outside).
#
# LeakSanitizer is given tests/support/lsan_suppressions.txt, added to LSAN_OPTIONS (quoted: a
# space ends a value there, and the checkout's path may hold one): a system library leaks when the
# home folder's path is as long as these are.

# ctest reads its files with no policies set; include() keeps these to this file.
cmake_policy(VERSION 3.25)

get_filename_component(TESSALINE_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/lsan_suppressions.txt"
                       ABSOLUTE)

function(tessaline_add_isolated_test name scratch)
  string(REPLACE "/" "-" folder "${name}")
  if(NOT "$ENV{TESSALINE_SCRATCH}" STREQUAL "")
    set(scratch "$ENV{TESSALINE_SCRATCH}/test-scratch")
  endif()
  add_test("${name}" "${TESSALINE_RUN_IN_OWN_FOLDERS}" "${scratch}/${folder}" ${ARGN})
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT_MODIFICATION
    "LSAN_OPTIONS=path_list_append:suppressions='${TESSALINE_LSAN_SUPPRESSIONS}'")
endfunction()
