# Cross-compiles for 32-bit Windows with Debian's mingw-w64 GCC
# (g++-mingw-w64-i686): cmake -DCMAKE_TOOLCHAIN_FILE=<this file>.
# The rest is in mingw-w64-common.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
