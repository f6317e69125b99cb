# tessaline_test(NAME SOURCES ... LIBS ... [ENVIRONMENT VAR=VALUE]): one GoogleTest executable
# registered with CTest, each test case its own CTest test. Each test sets private registry,
# ini and contacts locations of its own (tests/support), so no test touches the user's files.
function(tessaline_test name)
  cmake_parse_arguments(T "" "ENVIRONMENT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(T_ENVIRONMENT)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${T_ENVIRONMENT}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
