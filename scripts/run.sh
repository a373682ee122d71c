#!/usr/bin/env bash
# Builds the library and shows it at work: enciphers a text with a key and
# deciphers it again.   scripts/run.sh [KEY TEXT]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/ensure-packages cmake ninja-build g++

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build --target roundtrip_c >/dev/null
build/examples/roundtrip_c "${1:-37}" "${2:-Hello, world}"
