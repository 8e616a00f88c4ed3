# Runs a program headless through a key script that ends on {shot:NAME} and
# keeps the snapshot: the picture its icon is drawn from.
#   cmake -DPROGRAM=path -DKEYS=script -DNAME=name -DDIR=folder -P snapshot.cmake
file(REMOVE_RECURSE ${DIR}/${NAME})
file(MAKE_DIRECTORY ${DIR}/${NAME}/k/files)
# The script used up, the program ends with status 3: that is how it stops here.
# No settings file of the user building it: the icon is the same for all.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env VPC_DISPLAY=headless VPC_SPEED=instant VPC_SHOTS=${DIR}/${NAME}
          VPC_DRIVE_K=${DIR}/${NAME}/k "VPC_KEYS=${KEYS}" XDG_CONFIG_HOME=${DIR}/${NAME}/no-settings
          --unset=VPC_TRACE --unset=VPC_CLOCK --unset=VPC_MOUSE --unset=VPC_XMS_KB ${PROGRAM}
  WORKING_DIRECTORY ${DIR}/${NAME}
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT EXISTS ${DIR}/${NAME}/${NAME}.png)
  message(FATAL_ERROR "${PROGRAM} left no snapshot ${NAME}.png (status ${status}): ${errors}")
endif()
file(RENAME ${DIR}/${NAME}/${NAME}.png ${DIR}/${NAME}.png)
file(REMOVE_RECURSE ${DIR}/${NAME})
