# Read by ctest, once for each GoogleTest executable (cmake/GTestSuites.cmake), after
# cmake/ctest_isolation.cmake.
#
# tessaline_add_gtests(EXECUTABLE WORKING_DIR ENVIRONMENT SCRATCH SKIPPED_CODE PROFILES PROFILED_SUITES
# TESTS...): registers TESTS ("Suite.Test") of EXECUTABLE, run in WORKING_DIR with the test property
# ENVIRONMENT (a list of VAR=VALUE, or empty) and a home and a temporary folder of its own under
# SCRATCH (cmake/ctest_isolation.cmake), made when it starts; a process that ends with SKIPPED_CODE
# skipped every test it ran, and is reported as skipped. One CTest test per suite, running
# `EXECUTABLE --gtest_filter=Suite.*`, whose cost is its number of tests (so that a first run,
# which has no timings yet, starts the large suites first); with TESSALINE_EACH_TEST set, one
# CTest test per test instead. A test whose suite or own name begins with DISABLED_ is disabled,
# as GoogleTest has it; a suite is disabled when all its tests are.
#
# So a suite is reported skipped only when every test of it skipped: tests that skip for some
# users (root, or any other) are grouped in suites of their own, named for whom they need.
#
# The suites named in PROFILED_SUITES are registered again once for each file-system profile of
# PROFILES (tests/support/file_system_profile.hpp), named "Suite@profile" ("Suite.Test@profile"),
# with TESSALINE_TEST_FS_PROFILE set to it. A suite named there that EXECUTABLE does not have is
# a test that fails, named so.

# ctest reads its files with no policies set; include() keeps these to this file.
cmake_policy(VERSION 3.25)

# Adds the test NAME, running COMMAND... in folders of its own, in its working folder and with its
# environment; the environment is set on its own, so that a list of more than one variable stays
# one value.
function(tessaline_gtest_add name working_dir environment scratch skipped_code)
  tessaline_add_isolated_test("${name}" "${scratch}" ${ARGN})
  set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${working_dir}" SKIP_RETURN_CODE ${skipped_code})
  if(NOT environment STREQUAL "")
    set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()

# Registers TESTS as above, each name followed by SUFFIX.
function(tessaline_add_gtests_as suffix executable working_dir environment scratch skipped_code)
  if("$ENV{TESSALINE_EACH_TEST}")
    foreach(test IN LISTS ARGN)
      tessaline_gtest_add("${test}${suffix}" "${working_dir}" "${environment}" "${scratch}" ${skipped_code}
                          "${executable}" "--gtest_filter=${test}" --gtest_also_run_disabled_tests)
      set(disabled FALSE)
      if(test MATCHES "(^|[./])DISABLED_")
        set(disabled TRUE)
      endif()
      set_tests_properties("${test}${suffix}" PROPERTIES DISABLED ${disabled})
    endforeach()
    return()
  endif()

  set(suites "")
  foreach(test IN LISTS ARGN)
    string(REGEX REPLACE "\\..*" "" suite "${test}")
    if(NOT suite IN_LIST suites)
      list(APPEND suites "${suite}")
      set("tests_of_${suite}" 0)
      set("enabled_of_${suite}" 0)
    endif()
    math(EXPR "tests_of_${suite}" "${tests_of_${suite}} + 1")
    if(NOT test MATCHES "(^|[./])DISABLED_")
      math(EXPR "enabled_of_${suite}" "${enabled_of_${suite}} + 1")
    endif()
  endforeach()
  foreach(suite IN LISTS suites)
    tessaline_gtest_add("${suite}${suffix}" "${working_dir}" "${environment}" "${scratch}" ${skipped_code}
                        "${executable}" "--gtest_filter=${suite}.*")
    set(disabled FALSE)
    if(enabled_of_${suite} EQUAL 0)
      set(disabled TRUE)
    endif()
    set_tests_properties("${suite}${suffix}" PROPERTIES DISABLED ${disabled} COST ${tests_of_${suite}})
  endforeach()
endfunction()

function(tessaline_add_gtests executable working_dir environment scratch skipped_code profiles profiled_suites)
  tessaline_add_gtests_as("" "${executable}" "${working_dir}" "${environment}" "${scratch}" ${skipped_code} ${ARGN})
  set(profiled "")
  foreach(suite IN LISTS profiled_suites)
    set(found FALSE)
    foreach(test IN LISTS ARGN)
      string(REGEX REPLACE "\\..*" "" of "${test}")
      if(of STREQUAL suite)
        list(APPEND profiled "${test}")
        set(found TRUE)
      endif()
    endforeach()
    if(NOT found)
      get_filename_component(name "${executable}" NAME)
      add_test("${suite}_IS_NO_SUITE_OF_${name}" "${suite}_IS_NO_SUITE_OF_${name}")
    endif()
  endforeach()
  if(NOT profiled)
    return()
  endif()
  foreach(profile IN LISTS profiles)
    set(profile_environment ${environment} "TESSALINE_TEST_FS_PROFILE=${profile}")
    tessaline_add_gtests_as("@${profile}" "${executable}" "${working_dir}" "${profile_environment}" "${scratch}"
                            ${skipped_code} ${profiled})
  endforeach()
endfunction()
