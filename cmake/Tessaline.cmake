# tessaline_test(NAME SOURCES ... LIBS ... [ENVIRONMENT VAR=VALUE] [PROFILED_SUITES SUITE...]): one
# GoogleTest executable registered with CTest, each test suite one CTest test run in a process of
# its own (cmake/GTestSuites.cmake); the suites of PROFILED_SUITES once more under each file-system
# profile, which the executable installs as TESSALINE_TEST_FS_PROFILE names it
# (tests/support/file_system_profile_environment.cpp); its main says which of its tests skipped and
# why (tests/support/test_outcome.hpp). Each test process runs with a home and a
# temporary folder of its own (cmake/ctest_isolation.cmake), and each test sets private registry,
# ini and contacts locations of its own (tests/support), so no test touches the user's files or
# another test's. OpenSSL keeps its small blocks for reuse in every test process
# (tests/support/openssl_memory.cpp).
include(${CMAKE_CURRENT_LIST_DIR}/GTestSuites.cmake)

# A test executable is linked at a fixed address: every test process starts without relocating
# the executable's tens of megabytes of sanitizer data (a third of the start of a test process).
function(tessaline_test_executable name)
  target_link_options(${name} PRIVATE -no-pie)
endfunction()

function(tessaline_test name)
  cmake_parse_arguments(T "" "ENVIRONMENT" "SOURCES;LIBS;PROFILED_SUITES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest tessaline_test_main GTest::gmock tessaline_openssl_memory)
  if(T_PROFILED_SUITES)
    target_link_libraries(${name} PRIVATE tessaline_file_system_profile_environment)
  endif()
  if(TARGET tessaline_test_headers)
    target_precompile_headers(${name} REUSE_FROM tessaline_test_headers)
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  tessaline_test_executable(${name})
  tessaline_gtest_suites(${name} ENVIRONMENT ${T_ENVIRONMENT} PROFILED_SUITES ${T_PROFILED_SUITES})
endfunction()
