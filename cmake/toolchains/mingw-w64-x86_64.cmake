# Cross-compiles for 64-bit Windows with Debian's mingw-w64 GCC
# (g++-mingw-w64-x86-64): cmake -DCMAKE_TOOLCHAIN_FILE=<this file>.
# The rest is in mingw-w64-common.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
