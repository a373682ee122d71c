#!/usr/bin/env bash
# Builds the Python package the way the README says, from a copy of the
# source tree (building writes into the tree it runs in), installs the wheel
# into a fresh virtual environment and runs the package's tests there.
#   wheel_test.sh PYTHON SOURCE_DIR WORK_DIR TOOL_DIR
# PYTHON must have Debian's setuptools, wheel, pybind11, build and venv.
# VANTOK_VERSION is the project's version, which CMake passes.
set -euo pipefail
: "${VANTOK_VERSION:?not set: CMake passes the version of the project}"
python=$1
source_dir=$(cd "$2" && pwd)
work=$3
tool_dir=$(cd "$4" && pwd)
rm -rf "$work"
mkdir -p "$work/src"

# What the source distribution is made from: pyproject.toml, setup.py and
# MANIFEST.in name the rest.
(cd "$source_dir" && cp -r --parents pyproject.toml setup.py MANIFEST.in LICENSE CMakeLists.txt \
    python/README.md python/native.cpp python/batch_threads.hpp python/vantok cipher/include cipher/src cipher/sources.txt \
    charset/utf8.hpp charset/utf8.cpp textcipher/failure.hpp textcipher/failure.cpp \
    textcipher/key_choice.hpp textcipher/key_choice.cpp \
    "$work/src")

cd "$work/src"
# The README's block, as it is written there.
"$python" -m build --no-isolation
"$python" -m venv "$work/venv"
"$work/venv/bin/pip" install --no-index dist/vantok-*.whl

# The venv's own package, not a copy in the source tree or the system's.
"$work/venv/bin/python" - "$work/venv" "$VANTOK_VERSION" <<'PY'
import sys, vantok, vantok._native
assert vantok.__file__.startswith(sys.argv[1]), vantok.__file__
assert vantok._native.__file__.endswith(".so"), vantok._native.__file__
assert vantok.__version__ == sys.argv[2], vantok.__version__
print("installed", vantok.__file__)
PY
cd "$source_dir/tests/python"
VANTOK_TOOL_DIR=$tool_dir "$work/venv/bin/python" -m unittest -v test_vantok
