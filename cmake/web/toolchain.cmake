# The browser build: Debian's emscripten, with what it lacks offline supplied
# by the tree. Used by the "web" preset (`make web`).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# zlib and libpng come from Debian's source packages, built here (FindZLIB and
# FindPNG below); scripts/setup unpacks them into SUITE_WEB_DEPS.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/find)
set(SUITE_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH "Unpacked zlib and libpng sources")

# The linker runs node scripts that need Debian's node modules (acorn), which
# a node not from Debian does not look for.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs)
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs:/usr/lib/nodejs)

# Declarations the browser's C library lacks (renameat2), in every source.
set(CMAKE_CXX_FLAGS_INIT "-include ${CMAKE_CURRENT_LIST_DIR}/include/web_compat.h")

# Every program: sleeping and key waits yield to the page (Asyncify, with
# standard input's read and poll among the calls that may sleep), the whole output
# flushed when it ends, memory that grows, IndexedDB for drive K, and the
# file system and environment reachable from the page's glue before main.
string(JOIN " " CMAKE_EXE_LINKER_FLAGS_INIT
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  "-sASYNCIFY_IMPORTS=['wasi_snapshot_preview1.fd_read','__syscall_poll']"
  -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sENVIRONMENT=web "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=['$ENV']" "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','addRunDependency','removeRunDependency']")
