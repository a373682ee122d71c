#!/usr/bin/env bash
# Builds a project that adds this source tree as a subfolder of its own
# (consumers/subfolder) and runs its program, which links Vantok::Vantok;
# the project's configure fails if any of Vantok's build-wide settings
# reached it. Built with the generator and build program of the enclosing
# build, as consumers_test.sh does.
#   subfolder_consumer_test.sh SOURCE_DIR WORK_DIR GENERATOR [MAKE_PROGRAM]
set -euo pipefail
source_dir=$1
work=$2
generator=$3
make_program=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"

cmake -S "$here/consumers/subfolder" -B "$work" -G "$generator" \
    ${make_program:+-DCMAKE_MAKE_PROGRAM="$make_program"} -DVANTOK_SOURCE_DIR="$source_dir" >/dev/null
cmake --build "$work" --target consumer >/dev/null
"$work/consumer"
