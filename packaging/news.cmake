# NEWS, the suite's history of versions, read into lists for what is made
# from it (the Debian changelog, the AppStream releases). A version starts
# with a line "* VERSION (YYYY-MM-DD)"; its changes follow, each starting
# with "- " and going on over lines indented by two spaces. No line holds a
# semicolon, which would split a change in two here.
#   suite_read_news(NEWS prefix): prefix_versions, and for each version V
#   prefix_${V}_date and prefix_${V}_changes (each change on one line).
function(suite_read_news news prefix)
  file(STRINGS ${news} lines)
  set(versions)
  set(version)
  foreach(line IN LISTS lines)
    if(line MATCHES ";")
      message(FATAL_ERROR "${news}: no semicolons, please: ${line}")
    elseif(line MATCHES "^\\* ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      set(version ${CMAKE_MATCH_1})
      list(APPEND versions ${version})
      set(${prefix}_${version}_date ${CMAKE_MATCH_2} PARENT_SCOPE)
      set(changes_${version})
    elseif(version AND line MATCHES "^- (.*)$")
      list(APPEND changes_${version} "${CMAKE_MATCH_1}")
    elseif(version AND line MATCHES "^  +(.*)$")
      list(POP_BACK changes_${version} change)
      list(APPEND changes_${version} "${change} ${CMAKE_MATCH_1}")
    elseif(version AND NOT line STREQUAL "")
      message(FATAL_ERROR "${news}: a change must start with '- ': ${line}")
    endif()
  endforeach()
  if(NOT versions)
    message(FATAL_ERROR "${news} names no version")
  endif()
  foreach(version IN LISTS versions)
    set(${prefix}_${version}_changes "${changes_${version}}" PARENT_SCOPE)
  endforeach()
  set(${prefix}_versions ${versions} PARENT_SCOPE)
endfunction()
