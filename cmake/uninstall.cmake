# Removes what an install put in place, as its manifest lists it:
#   cmake -P cmake/uninstall.cmake build-package/install_manifest.txt
# Files only, and then the suite's own folders (share/doc/dalvent) once empty;
# folders such as bin/ or share/man/man1/ belong to the system. The manifest's
# paths already hold any DESTDIR the install had.
if(NOT CMAKE_ARGV3)
  message(FATAL_ERROR "usage: cmake -P uninstall.cmake <install_manifest.txt>")
endif()
set(manifest ${CMAKE_ARGV3})
if(NOT EXISTS ${manifest})
  message(FATAL_ERROR "${manifest}: no install to undo (run the install first)")
endif()

file(STRINGS ${manifest} files)
set(own_folders)
foreach(file ${files})
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  # The suite's own folders: share/doc/dalvent and those under it.
  get_filename_component(dir "${file}" DIRECTORY)
  if(dir MATCHES "^(.*/share/doc/dalvent)(/.*)?$")
    set(top "${CMAKE_MATCH_1}")
    while(NOT dir STREQUAL top)
      list(APPEND own_folders "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
    list(APPEND own_folders "${top}")
  endif()
endforeach()

# Deepest first, so a folder is empty once its subfolders have gone.
list(REMOVE_DUPLICATES own_folders)
list(SORT own_folders ORDER DESCENDING)
foreach(dir ${own_folders})
  file(GLOB left LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
  if(IS_DIRECTORY "${dir}" AND NOT left)
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()
