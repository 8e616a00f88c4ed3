# Every file under IN, gzipped at the highest level and with no name or time
# in its header, to the same place under OUT (emptied first):
#   cmake -DIN=folder -DOUT=folder -P compress.cmake
find_program(GZIP gzip REQUIRED)
file(REMOVE_RECURSE ${OUT})
file(GLOB_RECURSE files RELATIVE ${IN} ${IN}/*)
foreach(file ${files})
  get_filename_component(folder ${OUT}/${file} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${GZIP} -9nc ${IN}/${file} OUTPUT_FILE ${OUT}/${file}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
