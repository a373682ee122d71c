# SPDX-License-Identifier: MIT
"""Builds the extension vantok._native: the binding and the cipher's core.

The core is compiled into the module rather than loaded from libVantok.so,
so that its C++ exceptions can be caught and turned into Python ones and the
wheel needs no shared library beside it. Metadata lives in pyproject.toml;
the version is the project's, read from CMakeLists.txt.
"""

import platform
import re
from pathlib import Path

from pybind11.setup_helpers import ParallelCompile, Pybind11Extension, build_ext
from setuptools import setup

HERE = Path(__file__).resolve().parent
VERSION = re.search(r"project\(Vantok\s+VERSION\s+([0-9.]+)",
                    (HERE / "CMakeLists.txt").read_text()).group(1)


def listed(path):
    """The lines of a list that are not blank or comments, split into words."""
    lines = path.read_text().splitlines()
    return [line.split() for line in lines if line.strip() and not line.startswith("#")]


def built_here(folder):
    """Whether an instruction set is for this processor: its processors.txt
    names it, or it has none."""
    processors = folder / "processors.txt"
    if not processors.exists():
        return True
    names = [name.lower() for line in listed(processors) for name in line]
    return platform.machine().lower() in names


# Each instruction set is a folder under cipher/src/arch/: its .cpp files are
# compiled for it alone, with the flags of its compile_flags.txt, as CMake
# compiles them, and only on the processors it is for.
ARCH = HERE / "cipher" / "src" / "arch"
INSTRUCTION_SET_FLAGS = {
    folder.name: [flag for line in listed(folder / "compile_flags.txt") for flag in line]
    if (folder / "compile_flags.txt").exists() else []
    for folder in sorted(ARCH.iterdir()) if folder.is_dir() and built_here(folder)
}

# The cipher's core: the sources cipher/CMakeLists.txt builds, from the same
# list and folders.
CORE = ["cipher/" + source for [source] in listed(HERE / "cipher" / "sources.txt")] + [
    source.relative_to(HERE).as_posix()
    for name in INSTRUCTION_SET_FLAGS for source in sorted((ARCH / name).glob("*.cpp"))
]

# The text cipher's failure messages, which the module's errors share with
# the tool and the database functions, the UTF-8 check they use, and the
# choice among several keys that the tool's decrypt makes too.
MESSAGES = ["textcipher/failure.cpp", "textcipher/key_choice.cpp", "charset/utf8.cpp"]


def flags_of(relative):
    parts = relative.split("/")
    if parts[:3] == ["cipher", "src", "arch"] and len(parts) > 4:
        return INSTRUCTION_SET_FLAGS.get(parts[3], [])
    return []


class BuildExtWithPerFileFlags(build_ext):
    """build_ext that adds INSTRUCTION_SET_FLAGS to their files' compile lines.

    setuptools has one set of flags per extension; the compiler's per-file
    step (_compile, which ParallelCompile also calls) is where a file's own
    flags can go.
    """

    def build_extensions(self):
        compile_one = self.compiler._compile

        def compile_with_flags(obj, src, ext, cc_args, extra_postargs, pp_opts):
            relative = Path(src).resolve().relative_to(HERE).as_posix()
            flags = flags_of(relative)
            return compile_one(obj, src, ext, cc_args, list(extra_postargs) + flags, pp_opts)

        self.compiler._compile = compile_with_flags
        super().build_extensions()


# Two compile jobs unless VANTOK_BUILD_JOBS says otherwise.
ParallelCompile("VANTOK_BUILD_JOBS", default=2).install()

setup(
    version=VERSION,
    ext_modules=[
        Pybind11Extension(
            "vantok._native",
            ["python/native.cpp", *CORE, *MESSAGES],
            include_dirs=["cipher/include", "cipher/src", "textcipher", "charset"],
            define_macros=[("VANTOK_VERSION", f'"{VERSION}"')],
            cxx_std=20,
            extra_compile_args=["-Wall", "-Wextra", "-Wpedantic"],
        )
    ],
    cmdclass={"build_ext": BuildExtWithPerFileFlags},
)
