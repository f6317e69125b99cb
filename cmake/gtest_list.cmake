# cmake -D EXECUTABLE=... -D WORKING_DIR=... -D OUTPUT=... -D TIMEOUT=seconds -P gtest_list.cmake
# Writes OUTPUT, a CMake script setting tessaline_gtests to every test of the GoogleTest
# EXECUTABLE as "Suite.Test" (in GoogleTest's order), from its --gtest_list_tests. Run after
# each build of the executable (cmake/GTestSuites.cmake); fails the build when the executable
# cannot list its tests.
execute_process(
  COMMAND "${EXECUTABLE}" --gtest_list_tests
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
