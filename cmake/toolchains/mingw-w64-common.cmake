# The part of the mingw-w64 toolchain files that the 32-bit and 64-bit ones
# share; each sets CMAKE_SYSTEM_PROCESSOR and mingw_triple, then includes it.
# Debian ships each compiler in two thread models. The default, win32, uses
# Windows' own threads and needs no winpthread library, but GCC 12's
# libstdc++ then lacks std::thread and std::mutex (thread_local works);
# -DVANTOK_MINGW_THREADS=posix picks the variant that has them.
# Programs built here run under Wine, so ctest runs them through it, in a
# Wine prefix of the build tree's own (run-under-wine.sh), which a test
# fixture sets up with make-wine-prefix.sh.

set(VANTOK_MINGW_THREADS win32 CACHE STRING "Thread model of the mingw-w64 compilers: win32 or posix")
set_property(CACHE VANTOK_MINGW_THREADS PROPERTY STRINGS win32 posix)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-${VANTOK_MINGW_THREADS})
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-${VANTOK_MINGW_THREADS})
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_ASM_COMPILER ${mingw_triple}-gcc-${VANTOK_MINGW_THREADS})

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(VANTOK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh ${VANTOK_WINE_PREFIX})
