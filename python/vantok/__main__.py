# SPDX-License-Identifier: MIT
"""python -m vantok ARGS...: runs the vantok command-line tool with ARGS.

The tool converts texts in bulk, between the locale's character set and code
page 949 as the Pellum window does; this package holds only the cipher. When
the tool is not installed, says where it comes from and what to use instead.
"""

import os
import shutil
import sys

NOT_INSTALLED = """\
python -m vantok: the vantok command-line tool is not installed.
Install it with the Debian package vantok (apt-get install ./vantok_*.deb),
or, from Python, call vantok.encrypt(text, key) and vantok.decrypt(cipher_text, key)
on bytes: see help("vantok")."""


def main() -> int:
    tool = shutil.which("vantok")
    if tool is None:
        print(NOT_INSTALLED, file=sys.stderr)
        return 2
    try:
        os.execv(tool, ["vantok", *sys.argv[1:]])
    except OSError as error:
        print(f"python -m vantok: cannot run {tool}: {error.strerror}", file=sys.stderr)
        return 2


if __name__ == "__main__":
    sys.exit(main())
