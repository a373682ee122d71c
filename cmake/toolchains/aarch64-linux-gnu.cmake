# Cross-compiles for 64-bit Arm Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu): cmake -DCMAKE_TOOLCHAIN_FILE=<this file>. Only the
# scalar kernels are built for this processor.
# Programs built here run under qemu-user (qemu-aarch64), which ctest puts in
# front of them. The emulator runs them against the arm64 libraries of
# Debian's multiarch packages (libc6:arm64, libstdc++6:arm64) in
# /usr/lib/aarch64-linux-gnu, so that iconv finds glibc's arm64 conversion
# modules (gconv/) where it looks for them; the cross compiler's own tree
# (/usr/aarch64-linux-gnu) has no such modules.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(cross_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${cross_triple}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)
set(CMAKE_ASM_COMPILER ${cross_triple}-gcc)

# Libraries and headers from the cross compiler's tree and from Debian's
# multiarch arm64 packages (libacl1-dev:arm64, libattr1-dev:arm64), whose
# libraries lie in /usr/lib/aarch64-linux-gnu and headers in /usr/include.
set(CMAKE_LIBRARY_ARCHITECTURE ${cross_triple})
set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VANTOK_QEMU qemu-aarch64 REQUIRED DOC "qemu-user's emulator for aarch64 (Debian: qemu-user)")
set(CMAKE_CROSSCOMPILING_EMULATOR ${VANTOK_QEMU})
