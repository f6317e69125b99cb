# Every outside library and tool the build needs, found once for the whole tree, each with the
# Debian package that brings it. A missing one stops configure with that package's name:
# nothing is left out of a build because something is not installed. scripts/install-deps
# installs them all (scripts/deps-base.txt, scripts/deps.txt).

# Stops configure: WHAT is missing; install the Debian PACKAGES.
function(tessaline_missing what packages)
  message(FATAL_ERROR "${what} was not found: install the Debian package(s) ${packages} "
                      "(scripts/install-deps installs everything the build needs).")
endfunction()

# tessaline_require_package(NAME DEBIAN packages [find_package arguments...]): find_package
# with the Debian packages to name when it fails. Imported targets are global, so every folder
# uses the ones found here.
macro(tessaline_require_package name)
  cmake_parse_arguments(_req "" "DEBIAN" "" ${ARGN})
  find_package(${name} ${_req_UNPARSED_ARGUMENTS} QUIET GLOBAL)
  if(NOT ${name}_FOUND)
    tessaline_missing("${name}" "${_req_DEBIAN}")
  endif()
endmacro()

# tessaline_require_program(VARIABLE program DEBIAN packages [SYSTEM]): the full path of a
# program; with SYSTEM only the one the Debian package installs in /usr/bin (another one first on
# PATH, such as a Python of the user's own, may lack what the package brings).
function(tessaline_require_program variable program)
  cmake_parse_arguments(_req "SYSTEM" "DEBIAN" "" ${ARGN})
  if(_req_SYSTEM)
    find_program(${variable} ${program} PATHS /usr/bin NO_DEFAULT_PATH)
  else()
    find_program(${variable} ${program})
  endif()
  if(NOT ${variable})
    tessaline_missing("The program ${program}" "${_req_DEBIAN}")
  endif()
endfunction()

# The linker of every binary (cmake/BuildFlags.cmake).
tessaline_require_program(TESSALINE_LLD ld.lld DEBIAN lld)

tessaline_require_package(Threads DEBIAN libc6-dev)
tessaline_require_package(SQLite3 DEBIAN libsqlite3-dev)
tessaline_require_package(ODBC DEBIAN unixodbc-dev)
tessaline_require_package(OpenSSL COMPONENTS Crypto DEBIAN libssl-dev)

# unixODBC's installer library (SQLConfigDataSource, SQLGetPrivateProfileString) as ODBC::Installer.
find_library(TESSALINE_ODBCINST_LIBRARY NAMES odbcinst)
find_path(TESSALINE_ODBCINST_INCLUDE_DIR NAMES odbcinst.h)
if(NOT TESSALINE_ODBCINST_LIBRARY OR NOT TESSALINE_ODBCINST_INCLUDE_DIR)
  tessaline_missing("unixODBC's installer library (odbcinst)" "unixodbc-dev")
endif()
add_library(ODBC::Installer UNKNOWN IMPORTED GLOBAL)
set_target_properties(ODBC::Installer PROPERTIES
  IMPORTED_LOCATION "${TESSALINE_ODBCINST_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${TESSALINE_ODBCINST_INCLUDE_DIR}")

# The stand-in ODBC drivers are Debian's SQLite ODBC driver under other names
# (scripts/install-odbc-drivers); without it no company file can be read.
find_file(TESSALINE_SQLITE_ODBC_DRIVER NAMES libsqlite3odbc.so
          PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc /usr/lib/odbc NO_DEFAULT_PATH)
if(NOT TESSALINE_SQLITE_ODBC_DRIVER)
  tessaline_missing("The SQLite ODBC driver (libsqlite3odbc.so)" "libsqliteodbc")
endif()

tessaline_require_package(Qt6 COMPONENTS Widgets Svg Test DEBIAN "qt6-base-dev qt6-svg-dev libgl-dev")

if(TESSALINE_BUILD_TESTS)
  tessaline_require_package(GTest DEBIAN "libgtest-dev libgmock-dev")
  if(NOT TARGET GTest::gmock)
    tessaline_missing("GoogleMock" "libgmock-dev")
  endif()
  # Programs the tests drive: the ODBC command-line client reads a data source as a user would,
  # khard and python3-vobject read the written vCards as other address-book programs do.
  tessaline_require_program(TESSALINE_ISQL isql DEBIAN unixodbc SYSTEM)
  tessaline_require_program(TESSALINE_KHARD khard DEBIAN khard)
  tessaline_require_program(TESSALINE_PYTHON3 python3 DEBIAN python3 SYSTEM)
  execute_process(COMMAND ${TESSALINE_PYTHON3} -c "import vobject" RESULT_VARIABLE vobject_missing
                  OUTPUT_QUIET ERROR_QUIET)
  if(vobject_missing)
    tessaline_missing("The Python module vobject" "python3-vobject")
  endif()
endif()
