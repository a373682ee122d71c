#!/usr/bin/env bash
# In a tree configured without the PostgreSQL extension, installing its
# component fails with a message that says why, and installs nothing.
#   install_without_extension_test.sh CMAKE BUILD_DIR
set -euo pipefail
cmake=$1
build_dir=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if output=$(DESTDIR=$work/stage "$cmake" --install "$build_dir" --component postgresql 2>&1); then
    echo "FAIL: installing the absent PostgreSQL extension succeeded: $output" >&2
    exit 1
fi
grep -q "The PostgreSQL extension was not built in this tree" <<<"$output" ||
    { echo "FAIL: no message that says why: $output" >&2; exit 1; }
[ ! -e "$work/stage" ] || { echo "FAIL: installed: $(find "$work/stage" -type f)" >&2; exit 1; }
echo "installing the PostgreSQL component of a tree without it fails and says why"
