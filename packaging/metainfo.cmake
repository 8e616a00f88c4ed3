# A desktop program's AppStream metadata: its name, summary (the generic
# name), icon and categories from its desktop entry, in English and Spanish,
# its description from DESCRIPTION, its releases from NEWS (news.cmake).
#   cmake -DENTRY=ID.desktop -DDESCRIPTION=file -DNEWS=file -DTEMPLATE=file -DOUT=ID.metainfo.xml
#         -P metainfo.cmake
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)

# Text for XML.
function(escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# KEY of the entry's [Desktop Entry] group, which must be there.
file(STRINGS ${ENTRY} lines ENCODING UTF-8)
function(entry key out)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "${key}=" at)
    if(at EQUAL 0)
      string(LENGTH "${key}=" skip)
      string(SUBSTRING "${line}" ${skip} -1 value)
      escape("${value}" value)
      set(${out} "${value}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${ENTRY} has no ${key}")
endfunction()

get_filename_component(ID ${ENTRY} NAME_WLE)
entry(Name NAME)
entry(Name[es] NAME_ES)
entry(GenericName SUMMARY)
entry(GenericName[es] SUMMARY_ES)
entry(Icon ICON)
# Categories, as its own list (the desktop entry's ends with a ';').
foreach(line IN LISTS lines)
  if(line MATCHES "^Categories=(.*)$")
    set(categories ${CMAKE_MATCH_1})
  endif()
endforeach()
set(CATEGORIES)
foreach(category IN LISTS categories)
  if(category)
    string(APPEND CATEGORIES "    <category>${category}</category>\n")
  endif()
endforeach()
string(STRIP "${CATEGORIES}" CATEGORIES)
string(PREPEND CATEGORIES "    ")

file(READ ${DESCRIPTION} DESCRIPTION)
string(STRIP "${DESCRIPTION}" DESCRIPTION)
string(REPLACE "\n" "\n    " DESCRIPTION "    ${DESCRIPTION}")

suite_read_news(${NEWS} news)
set(RELEASES)
foreach(version IN LISTS news_versions)
  string(APPEND RELEASES "    <release version=\"${version}\" date=\"${news_${version}_date}\">\n"
                         "      <description>\n        <ul>\n")
  foreach(change IN LISTS news_${version}_changes)
    escape("${change}" change)
    string(APPEND RELEASES "          <li>${change}</li>\n")
  endforeach()
  string(APPEND RELEASES "        </ul>\n      </description>\n    </release>\n")
endforeach()
string(STRIP "${RELEASES}" RELEASES)
string(PREPEND RELEASES "    ")

configure_file(${TEMPLATE} ${OUT} @ONLY)
