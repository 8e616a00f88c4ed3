# The Debian changelog of the package, made from NEWS (news.cmake) and
# gzipped as Debian wants it: newest version first, each change a "*" item
# wrapped within 80 columns, signed by the maintainer on the version's date.
#   cmake -DNEWS=file -DOUT=changelog.gz -DMAINTAINER="name <address>" -P changelog.cmake
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
suite_read_news(${NEWS} news)
set(text)
foreach(version IN LISTS news_versions)
  string(APPEND text "dalvent (${version}) unstable; urgency=medium\n\n")
  foreach(change IN LISTS news_${version}_changes)
    string(REPLACE " " ";" words "${change}")
    set(line "  *")
    foreach(word IN LISTS words)
      string(LENGTH "${line} ${word}" width)
      if(width GREATER 79)
        string(APPEND text "${line}\n")
        set(line "    ${word}")
      else()
        set(line "${line} ${word}")
      endif()
    endforeach()
    string(APPEND text "${line}\n")
  endforeach()
  # The day of the week and the form Debian's tools read (RFC 5322).
  execute_process(COMMAND date -u -R -d "${news_${version}_date}"
    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  string(APPEND text "\n -- ${MAINTAINER}  ${date}\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
get_filename_component(plain ${OUT} NAME_WLE)
get_filename_component(folder ${OUT} DIRECTORY)
file(WRITE ${folder}/${plain} "${text}")
execute_process(COMMAND gzip -9nf ${folder}/${plain} COMMAND_ERROR_IS_FATAL ANY)
