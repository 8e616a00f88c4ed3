# A program's man page made from its own --help and --version by help2man:
# the name line from the first line of --help, a pointer to the settings page,
# dated with the build's date (the file SOURCE_DATE holds it).
#   cmake -DHELP2MAN=path -DPROGRAM=path -DOUT=page.1 -DSOURCE_DATE=file -P manpage.cmake
file(STRINGS ${SOURCE_DATE} epoch LIMIT_COUNT 1)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help ended with status ${status}")
endif()
string(REGEX MATCH "^[^\n]*" first_line "${help}")
string(REGEX REPLACE "^[^ ]+ - " "" summary "${first_line}")
set(include ${OUT}.include)
file(WRITE ${include} "[SEE ALSO]\n.BR dalvent (7)\n")
execute_process(
  COMMAND ${HELP2MAN} --no-info --locale=C.UTF-8 --section=1 --source=dalvent "--name=${summary}"
          --include=${include} --output=${OUT} ${PROGRAM}
  RESULT_VARIABLE status ERROR_VARIABLE errors)
file(REMOVE ${include})
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${PROGRAM}: ${errors}")
endif()
