# Helpers shared by every target of the suite: warnings, sanitizers and tests.

set(SUITE_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(SUITE_WERROR)
  list(APPEND SUITE_WARNINGS -Werror)
endif()

if(SUITE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# The package build takes Debian's hardening flags from dpkg-buildflags, as a
# Debian package build does (fortified functions, stack protector, read-only
# relocations bound at start, position-independent executables), run from the
# source folder so that its path map writes the source paths as "./": the
# binaries then name no folder of the machine that built them.
if(SUITE_HARDENING)
  foreach(flags CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get ${flags}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags failed (scripts/setup package installs dpkg-dev)")
    endif()
    separate_arguments(deb_${flags} UNIX_COMMAND "${value}")
  endforeach()
  add_compile_options(${deb_CPPFLAGS} "$<$<COMPILE_LANGUAGE:C>:${deb_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${deb_CXXFLAGS}>")
  add_link_options(${deb_LDFLAGS})
endif()

# A program's own start-up is well under a millisecond; loading and
# relocating the shared C++ run-time library would cost more than that at
# every start, so each executable carries the parts of it that it uses.
# (The sanitizers want the shared one; the browser build has no shared one.)
if(NOT SUITE_SANITIZE AND NOT EMSCRIPTEN)
  add_link_options($<$<LINK_LANGUAGE:CXX>:-static-libstdc++> $<$<LINK_LANGUAGE:CXX>:-static-libgcc>)
endif()

# suite_warnings(target): the suite's warning set on one target.
function(suite_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${SUITE_WARNINGS}>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra>)
endfunction()

# program_about(target FILE): compiles into `target` the About that FILE, a
# text in the program's folder, gives: what its --help, --version and manual pages
# say. FILE starts with lines "key: value": name, language (english or
# spanish), settings (the marks of the settings it reads, by their names in
# pc::Readers; none when left out) and readme; a line starting "#" there is
# a comment. Then come sections, each a line "[section]" over its text,
# which runs to the next section less the blank lines at its end: summary
# (one line), help, exit status and examples, and for a program that speaks
# Spanish its English words for its English page as english summary,
# english help and english exit status. The program's target gets the
# languages it speaks as ABOUT_LANGUAGES and the source made as ABOUT_SOURCE,
# which its manual page maker compiles. The target is the program, or its
# library when its tests and fuzzers link that (but no other program does).
function(program_about target file)
  get_filename_component(file ${file} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  string(FIND "${text}" "\n[" first)
  if(first EQUAL -1)
    message(FATAL_ERROR "${file}: no section")
  endif()
  string(SUBSTRING "${text}" 0 ${first} head)
  string(SUBSTRING "${text}" ${first} -1 body)
  set(head "\n${head}")
  foreach(key name language settings readme)
    set(${key} "")
    if(head MATCHES "\n${key}: ([^\n]*)")
      set(${key} "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(NOT language MATCHES "^(english|spanish)$" OR name STREQUAL "" OR readme STREQUAL "")
    message(FATAL_ERROR "${file}: name, readme and a language of english or spanish come first")
  endif()
  set(marks 0)
  if(settings)
    string(REPLACE " " ";" marks "${settings}")
    list(TRANSFORM marks PREPEND "pc::")
    list(JOIN marks " | " marks)
  endif()

  # Each section's text as a raw string literal, in the variable of its field.
  set(sections summary help exit_status examples english_summary english_help english_exit_status)
  foreach(section ${sections})
    set(${section} "")
  endforeach()
  while(NOT body STREQUAL "")
    if(NOT body MATCHES "^\n\\[([a-z ]+)\\]\n")
      message(FATAL_ERROR "${file}: text out of any section")
    endif()
    set(heading "${CMAKE_MATCH_1}")
    string(REPLACE " " "_" section "${heading}")
    string(LENGTH "${CMAKE_MATCH_0}" skip)
    string(SUBSTRING "${body}" ${skip} -1 body)
    set(end -1)
    if(body MATCHES "\n\\[[a-z ]+\\]\n")
      string(FIND "${body}" "${CMAKE_MATCH_0}" end)
    endif()
    string(SUBSTRING "${body}" 0 ${end} words)
    if(end EQUAL -1)
      set(body "")
    else()
      string(SUBSTRING "${body}" ${end} -1 body)
    endif()
    string(REGEX REPLACE "\n+$" "" words "${words}")
    if(NOT section IN_LIST sections OR NOT ${section} STREQUAL "" OR words MATCHES "\\)about\"")
      message(FATAL_ERROR "${file}: section [${heading}] unknown, given twice or holding )about\"")
    endif()
    if(NOT section MATCHES "summary$")
      string(APPEND words "\n")
    endif()
    set(${section} "R\"about(${words})about\"")
  endwhile()

  file(RELATIVE_PATH shown ${PROJECT_SOURCE_DIR} ${file})
  set(cpp "// Made from ${shown}: change that file, not this one.\n#include \"pc/arguments.h\"\n\n")
  set(english_about "")
  if(language STREQUAL spanish AND NOT english_help STREQUAL "")
    string(APPEND cpp "namespace {\nconst pc::About english{\n    .name = \"${name}\",\n"
           "    .summary = ${english_summary},\n    .help = ${english_help},\n"
           "    .settings = 0,\n    .readme = \"\",\n")
    if(english_exit_status)
      string(APPEND cpp "    .exit_status = ${english_exit_status},\n")
    endif()
    string(APPEND cpp "};\n} // namespace\n\n")
    set(english_about "    .english = &english,\n")
  endif()
  string(APPEND cpp "const pc::About pc::program_about{\n    .name = \"${name}\",\n"
         "    .summary = ${summary},\n    .help = ${help},\n    .settings = ${marks},\n"
         "    .readme = \"${readme}\",\n    .language = pc::Language::${language},\n")
  foreach(section exit_status examples)
    if(${section})
      string(APPEND cpp "    .${section} = ${${section}},\n")
    endif()
  endforeach()
  string(APPEND cpp "${english_about}};\n")

  # Written only when it changes, so that a new configure compiles nothing again.
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}_about.cpp)
  file(WRITE ${source}.new "${cpp}")
  configure_file(${source}.new ${source} COPYONLY)
  target_sources(${target} PRIVATE ${source})
  if(TARGET ${name})
    set(languages en)
    if(language STREQUAL spanish)
      list(APPEND languages es)
    endif()
    set_target_properties(${name} PROPERTIES ABOUT_SOURCE ${source} ABOUT_LANGUAGES "${languages}")
  endif()
endfunction()

# suite_program(name LIBRARY lib SOURCES... [MAIN sources...] LIBS...): a
# program whose code is the library `lib` (its headers in include/), which the
# program's main.cpp only starts, so that its fuzzers, tests and benchmarks
# link the same code. MAIN lists the program's own sources (main.cpp when not
# given).
function(suite_program name)
  cmake_parse_arguments(P "" "LIBRARY" "SOURCES;MAIN;LIBS" ${ARGN})
  if(NOT P_MAIN)
    set(P_MAIN main.cpp)
  endif()
  add_library(${P_LIBRARY} ${P_SOURCES})
  target_include_directories(${P_LIBRARY} PUBLIC include)
  target_link_libraries(${P_LIBRARY} PUBLIC ${P_LIBS})
  suite_warnings(${P_LIBRARY})
  add_executable(${name} ${P_MAIN})
  target_link_libraries(${name} PRIVATE ${P_LIBRARY} pc_args)
  suite_warnings(${name})
endfunction()

# suite_test_program(name SOURCES... [LIBS...]): a small program of ours that
# tests start, built beside them in tests/ with the suite's warnings.
function(suite_test_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  suite_warnings(${name})
endfunction()

# suite_test(name [SERIAL] SOURCES... LIBS... [DEPENDS programs...]): a
# GoogleTest executable registered with ctest; DEPENDS names the programs it
# runs. SERIAL tests run with no other test beside them: they watch programs
# at real speed on a real screen, which a loaded machine would make miss.
# Tests run headless and at instant speed unless they say otherwise, and carry
# their folder as a label: `ctest -L videoclub` runs the video club's tests.
# They never see a settings file of the user running them.
function(suite_test name)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    SUITE_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    SUITE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  suite_warnings(${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  # One value a property: a list would be split into property names and
  # values on its way to the discovered tests. Headless means instant speed.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT VPC_DISPLAY=headless
      ENVIRONMENT_MODIFICATION XDG_CONFIG_HOME=set:${CMAKE_BINARY_DIR}/no-settings
      TIMEOUT 120 LABELS ${folder} RUN_SERIAL ${T_SERIAL}
    DISCOVERY_TIMEOUT 60)
endfunction()
