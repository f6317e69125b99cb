# Read by ctest, when it registers the tests of a folder (cmake/ctest_gtest_suites.cmake,
# tests/fuzz/CMakeLists.txt).
#
# tessaline_isolate_test(NAME SCRATCH): the test NAME runs in a world of its own under
# SCRATCH/<NAME, "/" read as "-">, made anew, empty, each time ctest reads the tests:
#   home/     HOME; with the XDG variables unset, its configuration, data, state and cache too,
#             and ODBCINI (unixODBC's data sources, else in the password database's home folder)
#   tmp/      TMPDIR (1777, as the system's: a step a test runs as another user may write there,
#             and remove or rename only what is its own)
#   runtime/  XDG_RUNTIME_DIR (0700, as a session's; else Qt makes one in the temporary folder)
# The XDG folders and the locations the program reads from the environment (TESSALINE_REGISTRY,
# ...: tests/support/unset_in_tests.txt, which scripts/fuzz reads too) are unset: a developer's
# own settings reach no test, and a test that names none of its own writes into its own home folder.
#
# So no test writes into the developer's home or the machine's temporary folder through the
# environment, and no two tests share a file there. scripts/test checks, after the run, that
# the real ones gained nothing (scripts/leftovers).
#
# LeakSanitizer is given tests/support/lsan_suppressions.txt, added to LSAN_OPTIONS: a system
# library leaks when the home folder's path is as long as these are.

# ctest reads its files with no policies set; include() keeps these to this file.
cmake_policy(VERSION 3.25)

get_filename_component(TESSALINE_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/lsan_suppressions.txt"
                       ABSOLUTE)
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/../tests/support/unset_in_tests.txt" tessaline_unset_in_tests
     REGEX "^[A-Z_]+$")
set(TESSALINE_UNSET_IN_TESTS "")
foreach(variable IN LISTS tessaline_unset_in_tests)
  string(APPEND TESSALINE_UNSET_IN_TESTS "${variable}=unset:;")
endforeach()

function(tessaline_isolate_test name scratch)
  string(REPLACE "/" "-" folder "${name}")
  set(world "${scratch}/${folder}")
  file(REMOVE_RECURSE "${world}")
  if(EXISTS "${world}")
    # A test run as another user than this ctest, or one that took its own rights to a folder
    # away, may leave what ctest cannot remove; the test then starts on what is left.
    message(WARNING "could not empty ${world}, the test ${name} starts with what is left there")
  endif()
  file(MAKE_DIRECTORY "${world}/home" "${world}/tmp" "${world}/runtime")
  file(CHMOD "${world}" DIRECTORY_PERMISSIONS
       OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Sticky, as the system's: a user may remove or rename only what is theirs there (file(CHMOD)
  # has no word for the sticky bit).
  execute_process(COMMAND chmod 1777 "${world}/tmp" RESULT_VARIABLE sticky)
  if(NOT sticky EQUAL 0)
    message(WARNING "could not make ${world}/tmp a folder like the system's temporary folder (chmod 1777)")
  endif()
  file(CHMOD "${world}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  set_tests_properties("${name}" PROPERTIES ENVIRONMENT_MODIFICATION
    "HOME=set:${world}/home;TMPDIR=set:${world}/tmp;XDG_RUNTIME_DIR=set:${world}/runtime;\
ODBCINI=set:${world}/home/.odbc.ini;${TESSALINE_UNSET_IN_TESTS}\
LSAN_OPTIONS=path_list_append:suppressions=${TESSALINE_LSAN_SUPPRESSIONS}")
endfunction()
