#!/usr/bin/env bash
# The installed Python module finds the installed library by itself: only
# the module's folder is put on Python's path, nothing tells it where the
# library is.
#   python_installed_test.sh PYTHON PREFIX PYTHONDIR LIBDIR TESTS_DIR
set -euo pipefail
python=$1
prefix=$(cd "$2" && pwd)
module_dir=$prefix/$3
library=$prefix/$4/libVantok.so.1.0.0.4
tests=$5

"$python" - "$module_dir" "$library" <<'PY'
import sys
module_dir, library = sys.argv[1], sys.argv[2]
sys.path.insert(0, module_dir)
import vantok
assert vantok.__file__.startswith(module_dir), vantok.__file__
assert vantok.encrypt(b"Hello, world", 37) == b"SLbnft5SUxrFrg9/"
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libVantok" in line}
assert loaded == {library}, loaded
print("the installed module loaded", library)
PY
cd "$tests"
PYTHONPATH=$module_dir "$python" -m unittest test_vantok
