# Runs a program headless through a key script that ends on {shot:NAME} and
# keeps the snapshot: the picture its icon is drawn from. The program's clock
# starts at the build's date (the file SOURCE_DATE holds it), so the clock an
# icon shows is the same in every build of one commit.
#   cmake -DPROGRAM=path -DKEYS=script -DNAME=name -DDIR=folder -DSOURCE_DATE=file -P snapshot.cmake
file(STRINGS ${SOURCE_DATE} epoch LIMIT_COUNT 1)
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP clock "%Y-%m-%dT%H:%M:%S" UTC)
file(REMOVE_RECURSE ${DIR}/${NAME})
file(MAKE_DIRECTORY ${DIR}/${NAME}/k/files)
# The script used up, the program ends with status 3: that is how it stops here.
# No settings file of the user building it: the icon is the same for all.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VPC_DISPLAY=headless VPC_SPEED=instant VPC_SHOTS=${DIR}/${NAME}
          VPC_DRIVE_K=${DIR}/${NAME}/k "VPC_KEYS=${KEYS}" XDG_CONFIG_HOME=${DIR}/${NAME}/no-settings
          VPC_CLOCK=${clock} --unset=VPC_TRACE --unset=VPC_MOUSE --unset=VPC_XMS_KB ${PROGRAM}
  WORKING_DIRECTORY ${DIR}/${NAME}
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT EXISTS ${DIR}/${NAME}/${NAME}.png)
  message(FATAL_ERROR "${PROGRAM} left no snapshot ${NAME}.png (status ${status}): ${errors}")
endif()
file(RENAME ${DIR}/${NAME}/${NAME}.png ${DIR}/${NAME}.png)
file(REMOVE_RECURSE ${DIR}/${NAME})
