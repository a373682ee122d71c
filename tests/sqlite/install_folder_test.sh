#!/usr/bin/env bash
# Where `cmake --install` puts the SQLite extension: the library directory's
# sqlite3 folder under the prefix configured last, in a tree configured for
# /usr (as for the Debian packages) and then for /usr/local (a source
# install) too. A scratch tree is configured, not built, and CMake's file
# API reports each target's install destination.
#   install_folder_test.sh CMAKE GENERATOR SOURCE_DIR PYTHON MULTIARCH
set -euo pipefail
cmake=$1
generator=$2
source_dir=$3
python=$4
multiarch=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build=$work/build
mkdir -p "$build/.cmake/api/v1/query"
touch "$build/.cmake/api/v1/query/codemodel-v2"

installed_as() {  # prefix: the extension's install folder after configuring for it
    "$cmake" -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_INSTALL_PREFIX="$1" -DBUILD_TESTING=OFF \
        -DVANTOK_BUILD_BENCHMARKS=OFF -DVANTOK_BUILD_PELLUM=OFF -DVANTOK_BUILD_POSTGRESQL=OFF \
        >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
    "$python" - "$build/.cmake/api/v1/reply" <<'PY'
import glob, json, os, sys
reply = sys.argv[1]
def read(name):
    with open(os.path.join(reply, name)) as file:
        return json.load(file)
index = read(sorted(glob.glob(os.path.join(reply, "index-*.json")))[-1])
codemodel = read(index["reply"]["codemodel-v2"]["jsonFile"])
target, = (t for t in codemodel["configurations"][0]["targets"] if t["name"] == "vantok_sqlite")
install = read(target["jsonFile"])["install"]
print(*(os.path.join(install["prefix"]["path"], d["path"]) for d in install["destinations"]))
PY
}

failed=0
for case in "/usr|/usr/lib/$multiarch/sqlite3" "/usr/local|/usr/local/lib/sqlite3"; do
    prefix=${case%%|*}
    expected=${case#*|}
    actual=$(installed_as "$prefix")
    [ "$actual" = "$expected" ] || { echo "FAIL: with the prefix $prefix, into $actual, not $expected" >&2; failed=1; }
done
[ "$failed" -eq 0 ]
echo "the SQLite extension installs into <libdir>/sqlite3 of the prefix configured last"
