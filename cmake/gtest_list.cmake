# cmake -D EXECUTABLE=... -D WORKING_DIR=... -D OUTPUT=... -D TIMEOUT=seconds -P gtest_list.cmake
# Writes OUTPUT, a CMake script setting tessaline_gtests to every test of the GoogleTest
# EXECUTABLE as "Suite.Test" (in GoogleTest's order), from its --gtest_list_tests. Run after
# each build of the executable (cmake/GTestSuites.cmake); fails the build when the executable
# cannot list its tests.
#
# The executable starts as a test does, a Qt application among them, with a home, a temporary and
# a runtime folder of its own in OUTPUT.folders/ (made anew for each listing): a build writes
# nothing into the developer's home or the machine's temporary folder (without XDG_RUNTIME_DIR,
# Qt makes /tmp/runtime-<user>), and LeakSanitizer is given the leaks of system libraries a test
# process is (tests/support/lsan_suppressions.txt: fontconfig leaks under a home this deep).
set(folders "${OUTPUT}.folders")
file(REMOVE_RECURSE "${folders}")
file(MAKE_DIRECTORY "${folders}/home" "${folders}/tmp" "${folders}/runtime")
file(CHMOD "${folders}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
get_filename_component(suppressions "${CMAKE_CURRENT_LIST_DIR}/../tests/support/lsan_suppressions.txt" ABSOLUTE)
set(lsan_options "$ENV{LSAN_OPTIONS}")
if(NOT lsan_options STREQUAL "")
  string(APPEND lsan_options ":")
endif()
string(APPEND lsan_options "suppressions='${suppressions}'")  # quoted: the checkout's path may hold a space
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "HOME=${folders}/home" "TMPDIR=${folders}/tmp" "XDG_RUNTIME_DIR=${folders}/runtime"
          QT_QPA_PLATFORM=offscreen "LSAN_OPTIONS=${lsan_options}" "${EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIR}"
  TIMEOUT ${TIMEOUT}
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# "Suite." lines, each followed by its "  Test" lines; either may end in a comment ("  #
# GetParam() = ..."), which may hold any character, so comments go before the text is split.
string(REGEX REPLACE "  +#[^\n]*" "" listing "${listing}")
string(REGEX REPLACE "[][;\\]" "" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(tests "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.$")
    set(suite "${CMAKE_MATCH_1}")
  elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)$")
    list(APPEND tests "${suite}.${CMAKE_MATCH_1}")
  endif()
endforeach()
if(NOT tests)
  message(FATAL_ERROR "${EXECUTABLE} --gtest_list_tests listed no tests:\n${listing}")
endif()
file(WRITE "${OUTPUT}.new" "set(tessaline_gtests [==[${tests}]==])\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
