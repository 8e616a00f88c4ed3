# The date a build gives everything it stamps (the icons' clock, the man
# pages, the changelog's and the package's times), so that two builds of one
# commit are the same bytes: SOURCE_DATE_EPOCH when it is set, else the time
# of the source tree's last commit, else the date `make dist` wrote into its
# tarball (source-date).
#   include(source_date.cmake); suite_source_date(SOURCE_DIR epoch)
function(suite_source_date source_dir out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_program(GIT git)
  if(GIT)
    # Only the source tree's own history: a tarball unpacked inside some other
    # checkout has none.
    execute_process(COMMAND ${GIT} -C ${source_dir} rev-parse --show-toplevel
      OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
    if(status EQUAL 0 AND top)
      file(REAL_PATH ${top} top)
      file(REAL_PATH ${source_dir} source_real)
    endif()
    if(status EQUAL 0 AND top STREQUAL source_real)
      execute_process(COMMAND ${GIT} -C ${source_dir} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
      if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
        set(${out} ${epoch} PARENT_SCOPE)
        return()
      endif()
    endif()
  endif()
  if(EXISTS ${source_dir}/source-date)
    file(STRINGS ${source_dir}/source-date epoch LIMIT_COUNT 1 REGEX "^[0-9]+$")
    if(epoch)
      set(${out} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  message(FATAL_ERROR "No date for the build: set SOURCE_DATE_EPOCH, or build from a git checkout or a "
                      "tarball of make dist")
endfunction()

# Run as a script, it writes the date into OUT, touched only when it changes,
# so that what is stamped with it is made again only then:
#   cmake -DSOURCE_DIR=path -DOUT=file -P source_date.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  suite_source_date(${SOURCE_DIR} epoch)
  file(CONFIGURE OUTPUT ${OUT} CONTENT "${epoch}\n")
endif()
