# tessaline_gtest_suites(TARGET [ENVIRONMENT VAR=VALUE...] [PROFILED_SUITES SUITE...]): registers
# the GoogleTest executable TARGET with CTest, one CTest test per test suite (one process runs the
# suite's tests in turn), named as GoogleTest names the suite ("Replace", "Scripts/DriverList").
# A process costs far more than most tests do (the sanitizers' start, relocating tens of
# megabytes of instrumented code, the leak check at exit), so a test per process spent most of
# the run starting and ending processes.
#
# With TESSALINE_EACH_TEST set (to 1, ON or YES) when ctest runs, every test is a CTest test
# of its own instead, named "Suite.Test" and run in a process of its own as before, so that
# `TESSALINE_EACH_TEST=1 ctest -R '^Replace\.ALinkInPlace'` runs one test.
#
# The suites of PROFILED_SUITES run again under each file-system profile of
# TESSALINE_FILE_SYSTEM_PROFILES, as "Suite@profile": TARGET with the profile installed for the
# whole process, standing in for that file system through the files layer's system calls
# (tests/support/file_system_profile.hpp). The plain registration is the local disk.
#
# Each test process has a home, a temporary and a runtime folder of its own, made when it starts,
# under build-*/test-scratch/<test>/ (cmake/ctest_isolation.cmake).
#
# A process whose every test skipped ends with TESSALINE_ALL_SKIPPED_EXIT_CODE
# (tests/support/test_outcome.hpp), which ctest reports as skipped.
#
# The tests are listed when the executable is built (cmake/gtest_list.cmake, like CMake's
# gtest_discover_tests), the executable running with folders of its own beside the list;
# ctest reads that list through the folder's TEST_INCLUDE_FILES and registers the tests
# (cmake/ctest_gtest_suites.cmake).
set(TESSALINE_GTEST_LIST_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/gtest_list.cmake")
set(TESSALINE_GTEST_REGISTER_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ctest_gtest_suites.cmake")
set(TESSALINE_TEST_ISOLATION_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ctest_isolation.cmake")
# What a folder's registration of tests reads first: the program each test starts through, and
# tessaline_add_isolated_test (cmake/ctest_isolation.cmake).
set(TESSALINE_TEST_ISOLATION "set(TESSALINE_RUN_IN_OWN_FOLDERS [==[$<TARGET_FILE:run_in_own_folders>]==])
include([==[${TESSALINE_TEST_ISOLATION_SCRIPT}]==])
")
set(TESSALINE_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch")
# FUSE (bindfs), NFSv3, NFSv4 and SMB as the Linux client presents them.
set(TESSALINE_FILE_SYSTEM_PROFILES fuse nfs3 nfs4 smb)
set(TESSALINE_ALL_SKIPPED_EXIT_CODE 77)

function(tessaline_gtest_suites target)
  cmake_parse_arguments(G "" "" "ENVIRONMENT;PROFILED_SUITES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(list_file "${base}_gtests.cmake")
  add_custom_command(
    TARGET ${target} POST_BUILD
    BYPRODUCTS "${list_file}"
    COMMAND "${CMAKE_COMMAND}" -D "EXECUTABLE=$<TARGET_FILE:${target}>" -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "OUTPUT=${list_file}" -D "TIMEOUT=60" -P "${TESSALINE_GTEST_LIST_SCRIPT}"
    VERBATIM)
  # Read by ctest: the tests, registered as the environment says; a stand-in that fails when
  # the executable was never built.
  file(GENERATE OUTPUT "${base}_ctest.cmake" CONTENT
"${TESSALINE_TEST_ISOLATION}if(EXISTS [==[${list_file}]==])
  include([==[${list_file}]==])
  include([==[${TESSALINE_GTEST_REGISTER_SCRIPT}]==])
  tessaline_add_gtests([==[$<TARGET_FILE:${target}>]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==] [==[${G_ENVIRONMENT}]==]
                       [==[${TESSALINE_TEST_SCRATCH}]==] ${TESSALINE_ALL_SKIPPED_EXIT_CODE}
                       [==[${TESSALINE_FILE_SYSTEM_PROFILES}]==] [==[${G_PROFILED_SUITES}]==] \"\${tessaline_gtests}\")
else()
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_ctest.cmake")
  add_dependencies(${target} run_in_own_folders)
endfunction()
