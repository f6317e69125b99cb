# The install's record of what it put into a prefix, for the uninstall script installed with it
# (scripts/uninstall): every file it installed, and every folder it made, that is, each folder
# that did not exist before an install into this prefix. A folder that was there before, such as
# a shared share/applications, is not in the record, so the uninstall never takes it away.
#
# The record is a text file of lines "prefix PATH", "file PATH" and "folder PATH", absolute paths
# without DESTDIR. An install into a prefix that holds a record adds to it: the files and folders
# of the earlier install that are still there stay in it, so a folder that the first install
# made still counts as made, and a file that a later version no longer installs still goes.
#
# Both macros run in the install script (install(CODE)), the first before any file is installed
# and the second after the last, and share its variables.

# Notes the folders of `folders` (paths relative to the prefix), and the folders above them, that
# do not exist yet, and what the record at `record` (relative to the prefix) already holds.
macro(tessaline_install_record_begin record folders)
  set(_tessaline_prefix "${CMAKE_INSTALL_PREFIX}")
  cmake_path(NORMAL_PATH _tessaline_prefix)
  string(REGEX REPLACE "(.)/$" "\\1" _tessaline_prefix "${_tessaline_prefix}")
  set(_tessaline_record "${_tessaline_prefix}/${record}")
  cmake_path(NORMAL_PATH _tessaline_record)
  set(_tessaline_made "")
  set(_tessaline_earlier_files "")
  foreach(_tessaline_folder IN ITEMS ${folders})
    set(_tessaline_path "${_tessaline_prefix}/${_tessaline_folder}")
    cmake_path(NORMAL_PATH _tessaline_path)
    string(REGEX REPLACE "(.)/$" "\\1" _tessaline_path "${_tessaline_path}")
    while(NOT EXISTS "$ENV{DESTDIR}${_tessaline_path}")
      list(APPEND _tessaline_made "${_tessaline_path}")
      cmake_path(GET _tessaline_path PARENT_PATH _tessaline_parent)
      if(_tessaline_parent STREQUAL _tessaline_path)
        break()
      endif()
      set(_tessaline_path "${_tessaline_parent}")
    endwhile()
  endforeach()
  if(EXISTS "$ENV{DESTDIR}${_tessaline_record}")
    file(STRINGS "$ENV{DESTDIR}${_tessaline_record}" _tessaline_lines)
    # (A match's groups are known only after the if() that matched.)
    foreach(_tessaline_line IN LISTS _tessaline_lines)
      if(_tessaline_line MATCHES "^(folder|file) (/.*)$")
        set(_tessaline_kind "${CMAKE_MATCH_1}")
        set(_tessaline_path "${CMAKE_MATCH_2}")
        if(_tessaline_kind STREQUAL "folder" AND IS_DIRECTORY "$ENV{DESTDIR}${_tessaline_path}")
          list(APPEND _tessaline_made "${_tessaline_path}")
        elseif(_tessaline_kind STREQUAL "file" AND EXISTS "$ENV{DESTDIR}${_tessaline_path}")
          list(APPEND _tessaline_earlier_files "${_tessaline_path}")
        endif()
      endif()
    endforeach()
  endif()
endmacro()

# Writes the record: the files this install put in (its manifest so far), the earlier ones, the
# record itself, and the folders noted before; the record joins the install's manifest.
macro(tessaline_install_record_end)
  set(_tessaline_files ${_tessaline_earlier_files})
  string(LENGTH "$ENV{DESTDIR}" _tessaline_destdir_length)
  foreach(_tessaline_file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(SUBSTRING "${_tessaline_file}" ${_tessaline_destdir_length} -1 _tessaline_file)
    cmake_path(NORMAL_PATH _tessaline_file)
    list(APPEND _tessaline_files "${_tessaline_file}")
  endforeach()
  list(APPEND _tessaline_files "${_tessaline_record}")
  list(REMOVE_DUPLICATES _tessaline_files)
  list(REMOVE_DUPLICATES _tessaline_made)

  set(_tessaline_text "# What cmake --install put here; the uninstall script beside this file takes it away.\n")
  string(APPEND _tessaline_text "prefix ${_tessaline_prefix}\n")
  foreach(_tessaline_file IN LISTS _tessaline_files)
    string(APPEND _tessaline_text "file ${_tessaline_file}\n")
  endforeach()
  foreach(_tessaline_folder IN LISTS _tessaline_made)
    string(APPEND _tessaline_text "folder ${_tessaline_folder}\n")
  endforeach()
  message(STATUS "Installing: $ENV{DESTDIR}${_tessaline_record}")
  file(WRITE "$ENV{DESTDIR}${_tessaline_record}" "${_tessaline_text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "$ENV{DESTDIR}${_tessaline_record}")
endmacro()
