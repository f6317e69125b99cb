# tessaline_test(NAME SOURCES... LIBS ...): one GoogleTest executable registered with CTest.
# Tests run with the offscreen Qt platform; each test sets private registry, ini and contacts
# locations of its own (tests/support), so no test touches the user's own files.
function(tessaline_test name)
  if(NOT TESSALINE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
