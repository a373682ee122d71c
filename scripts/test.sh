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
# the Debian packages need dpkg-shlibdeps (dpkg-dev) and file, and their
# test lintian; the tool's --output test follows its system calls with strace,
# its test reads its manual page with man (man-db, groff-base), and its
# completion is run in bash-completion's framework; the tool keeps a
# replaced file's ACL and extended attributes (libacl1-dev, libattr1-dev),
# which its test sets and reads (acl, attr). The Windows build takes
# Debian's mingw-w64 compilers, clang and lld for Windows callers, and Wine
# (wine32 from the i386 architecture, for the 32-bit programs); Pellum.exe's
# test checks with fc-list (fontconfig) that its Hangul font is there.
scripts/ensure-packages cmake ninja-build g++ clang libclang-rt-14-dev \
    libgtest-dev libbenchmark-dev python3 qt6-base-dev fonts-nanum strace \
    pkg-config xvfb twm xfonts-base xfonts-75dpi xdotool xclip x11-utils imagemagick \
    python3-dev python3-venv python3-setuptools python3-wheel python3-build \
    python3-pybind11 pybind11-dev dpkg-dev file man-db groff-base \
    sqlite3 libsqlite3-dev postgresql-15 postgresql-server-dev-15 make lintian bash-completion \
    libacl1-dev libattr1-dev acl attr fontconfig \
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 lld wine wine64 wine32:i386

fuzz_seconds=${VANTOK_FUZZ_SECONDS:-30}

echo "== The library's, the tool's and Pellum's tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DVANTOK_SANITIZE=address,undefined -DVANTOK_BUILD_BENCHMARKS=OFF \
    -DVANTOK_BUILD_SQLITE=OFF -DVANTOK_BUILD_POSTGRESQL=OFF
cmake --build build-sanitize
ctest --test-dir build-sanitize -L 'charset|cipher|cli|pellum' --output-on-failure -j "$(nproc)"

echo "== Fuzzing Decrypt, the round trip, every path against the scalar one, the tool's line and CSV records and the charset tables against iconv for ${fuzz_seconds} s each"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVANTOK_BUILD_FUZZERS=ON -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF \
    -DVANTOK_BUILD_PELLUM=OFF -DVANTOK_BUILD_SQLITE=OFF -DVANTOK_BUILD_POSTGRESQL=OFF
cmake --build build-fuzz
declare -A pids
fuzzers=(decrypt_fuzzer roundtrip_fuzzer paths_fuzzer records_fuzzer csv_fuzzer charset_fuzzer)
for fuzzer in "${fuzzers[@]}"; do
    # A target's seed inputs and dictionary, where it has them: byte order
    # marks, quotes and line breaks that random bytes seldom make.
    # New inputs go to the first folder named, the build tree's corpus.
    dictionary=()
    seeds=()
    [ -f "fuzz/$fuzzer.dict" ] && dictionary=(-dict="fuzz/$fuzzer.dict")
    [ -d "fuzz/seeds/$fuzzer" ] && seeds=("fuzz/seeds/$fuzzer")
    # Decrypt takes texts of 16 KiB and more another way, a piece at a
    # time: inputs up to 64 KiB reach it (libFuzzer's own limit is 4 KiB).
    length=()
    case $fuzzer in decrypt_fuzzer | paths_fuzzer) length=(-max_len=65536) ;; esac
    mkdir -p "build-fuzz/corpus/$fuzzer"
    build-fuzz/bin/$fuzzer -max_total_time="$fuzz_seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$fuzzer-" "${dictionary[@]}" "${length[@]}" \
        "build-fuzz/corpus/$fuzzer" "${seeds[@]}" >"build-fuzz/$fuzzer.log" 2>&1 &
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
# Configured for /usr, as the Debian packages built from it install there;
# the PostgreSQL extension required, so that its tests cannot be left out.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DVANTOK_BUILD_POSTGRESQL=ON
cmake --build build
echo "The end-to-end test saves a screenshot of Pellum to $PWD/build/artifacts/pellum-e2e.png"
ctest --test-dir build --output-on-failure -j "$(nproc)"

echo "== Windows: Vantok.dll (32- and 64-bit) and Pellum.exe under Wine"
for architecture in i686:win32 x86_64:win64; do
    build=build-${architecture#*:}
    cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-w64-${architecture%:*}.cmake"
    cmake --build "$build"
    ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
done
tests/windows/check_zip.sh "$(scripts/windows-zip.sh | tail -n 1)"

echo "== 1,000 processes that exit while two threads call the library"
build/bin/exit_while_calling build/bin/libVantok.so 1000
