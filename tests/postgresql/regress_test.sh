#!/usr/bin/env bash
# Each of the extension's functions on its own, with pg_regress as
# PostgreSQL's own extensions test theirs: make installcheck with the
# extension's Makefile, against a server of the test's own
# (test_servers.sh), which the extension is staged into. On failure the
# differences from the expected output are shown.
#   regress_test.sh PG_CONFIG BUILD_DIR MAKEFILE MAKE
set -euo pipefail
pg_config=$1
build_dir=$2
makefile=$3
make_program=$4

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/test_servers.sh"
cleanup() {
    stop_servers
    rm -rf "$work"
}
trap cleanup EXIT

stage_postgresql
start_server main
# pg_regress writes its results and regression.diffs where it runs.
mkdir "$work/regress"
cd "$work/regress"
if ! "$make_program" -s -f "$makefile" installcheck PG_CONFIG="$pg_config" \
        EXTRA_REGRESS_OPTS="--host=$work/main --user=postgres"; then
    [ ! -f regression.diffs ] || cat regression.diffs
    fail "the extension's regression tests"
fi
