#!/usr/bin/env bash
# Builds two small programs against an installed tree, one with CMake's
# find_package and one with pkg-config, and runs them. The CMake consumer is
# built with the generator and build program of the enclosing build, which
# are known to be there; the default generator's may not be.
#   consumers_test.sh PREFIX LIBDIR WORK_DIR GENERATOR [MAKE_PROGRAM]
# VANTOK_VERSION is the project's version, which CMake passes.
set -euo pipefail
: "${VANTOK_VERSION:?not set: CMake passes the version of the project}"
prefix=$1
libdir=$2
work=$3
generator=$4
make_program=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

cmake -S "$here/consumers/cmake" -B "$work/cmake" -G "$generator" \
    ${make_program:+-DCMAKE_MAKE_PROGRAM="$make_program"} \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" --config Release >/dev/null
# Multi-configuration generators put the program in a folder of its own.
if [ -x "$work/cmake/Release/consumer" ]; then
    "$work/cmake/Release/consumer"
else
    "$work/cmake/consumer"
fi

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cc -std=c11 -Wall -Wextra -o "$work/pkgconfig-consumer" "$here/consumers/pkgconfig/consumer.c" \
    $(pkg-config --cflags --libs vantok) -Wl,-rpath,"$(pkg-config --variable=libdir vantok)"
"$work/pkgconfig-consumer"
[ "$(pkg-config --modversion vantok)" = "$VANTOK_VERSION" ]
echo "2 passed, 0 failed"
