#!/usr/bin/env bash
# Builds everything and runs every test: the library's, the tool's and
# Pellum's tests (its framework's, its window's and its end-to-end test)
# under AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for
# a bounded time, then the whole Release build's test suite, Pellum's window
# tests and its end-to-end test in a virtual X server and the SQLite and
# PostgreSQL extensions' tests (with a PostgreSQL server of their own)
# included. Needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

# The end-to-end test's window manager, twm, needs the X core font alias
# "variable" (xfonts-base) and the Helvetica it names (xfonts-75dpi): only
# recommended packages, which ensure-packages does not install. The Python
# package builds with Debian's setuptools and pybind11 (no package index);
# the Debian packages need dpkg-shlibdeps (dpkg-dev) and file; the tool's test
# reads its manual page with man (man-db, groff-base).
scripts/ensure-packages cmake ninja-build g++ clang libclang-rt-14-dev \
    libgtest-dev libbenchmark-dev python3 qt6-base-dev fonts-nanum \
    pkg-config xvfb twm xfonts-base xfonts-75dpi xdotool xclip x11-utils imagemagick \
    python3-dev python3-venv python3-setuptools python3-wheel python3-build \
    python3-pybind11 pybind11-dev dpkg-dev file man-db groff-base \
    sqlite3 libsqlite3-dev postgresql-15 postgresql-server-dev-15 make

fuzz_seconds=${VANTOK_FUZZ_SECONDS:-30}

echo "== The library's, the tool's and Pellum's tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTOK_SANITIZE=address,undefined -DVANTOK_BUILD_BENCHMARKS=OFF \
    -DVANTOK_BUILD_SQLITE=OFF -DVANTOK_BUILD_POSTGRESQL=OFF
cmake --build build-sanitize
ctest --test-dir build-sanitize -L 'cipher|cli|pellum' --output-on-failure -j "$(nproc)"

echo "== Fuzzing Decrypt, the round trip and every path against the scalar one for ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTOK_BUILD_FUZZERS=ON -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF \
    -DVANTOK_BUILD_PELLUM=OFF -DVANTOK_BUILD_SQLITE=OFF -DVANTOK_BUILD_POSTGRESQL=OFF
cmake --build build-fuzz
declare -A pids
fuzzers=(decrypt_fuzzer roundtrip_fuzzer paths_fuzzer)
for fuzzer in "${fuzzers[@]}"; do
    mkdir -p "build-fuzz/corpus/$fuzzer"
    build-fuzz/bin/$fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
        "build-fuzz/corpus/$fuzzer" >"build-fuzz/$fuzzer.log" 2>&1 &
    pids[$fuzzer]=$!
done
status=0
for fuzzer in "${fuzzers[@]}"; do
    if ! wait "${pids[$fuzzer]}"; then
        status=1
        tail -n 40 "build-fuzz/$fuzzer.log"
    fi
done
grep -h 'stat::number_of_executed_units' build-fuzz/*.log
[ "$status" -eq 0 ] || { echo "fuzzing found a failure" >&2; exit 1; }

echo "== Release build and all tests"
# Configured for /usr, as the Debian packages built from it install there.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build
echo "The end-to-end test saves a screenshot of Pellum to $PWD/build/artifacts/pellum-e2e.png"
ctest --test-dir build --output-on-failure -j "$(nproc)"
