#!/usr/bin/env bash
# Builds two small programs against an installed tree, one with CMake's
# find_package and one with pkg-config, and runs them.
#   consumers_test.sh PREFIX LIBDIR WORK_DIR
set -euo pipefail
prefix=$1
libdir=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"

cmake -S "$here/consumers/cmake" -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cc -std=c11 -Wall -Wextra -o "$work/pkgconfig-consumer" "$here/consumers/pkgconfig/consumer.c" \
    $(pkg-config --cflags --libs vantok) -Wl,-rpath,"$(pkg-config --variable=libdir vantok)"
"$work/pkgconfig-consumer"
[ "$(pkg-config --modversion vantok)" = "1.0.0.4" ]
echo "2 passed, 0 failed"
