# A cross build's tools that run on the build machine (the font generator):
# a native build of cmake/web/host inside this build, as the target fontgen.
include(ExternalProject)
set(host_dir ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/host
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DSUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR} -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_CXX_COMPILER=c++ -UCMAKE_TOOLCHAIN_FILE
  BUILD_BYPRODUCTS ${host_dir}/fontgen
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")
add_executable(fontgen IMPORTED GLOBAL)
set_target_properties(fontgen PROPERTIES IMPORTED_LOCATION ${host_dir}/fontgen)
