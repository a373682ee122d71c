#!/usr/bin/env bash
# Packs Vantok for Windows into build-windows/vantok-VERSION-windows.zip:
#   x86/Vantok.dll, x86/Pellum.exe   32-bit
#   x64/Vantok.dll, x64/Pellum.exe   64-bit
#   README.txt (Korean and English), LICENSE.txt
# from the Windows build folders build-win32 and build-win64, which it
# configures (without tests) with the mingw-w64 toolchain files when they
# do not exist yet, and builds. Pellum.exe is packed when the build makes it
# (VANTOK_BUILD_PELLUM).
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(sed -n 's/^ *VERSION \([0-9.]*\)$/\1/p' CMakeLists.txt | head -n 1)
name=vantok-$version-windows
stage=build-windows/$name
rm -rf "$stage" "build-windows/$name.zip"
mkdir -p "$stage"

for architecture in i686:win32:x86 x86_64:win64:x64; do
    IFS=: read -r processor build folder <<<"$architecture"
    build=build-$build
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-w64-$processor.cmake" \
            -DBUILD_TESTING=OFF
    fi
    cmake --build "$build"
    mkdir -p "$stage/$folder"
    cp "$build/bin/Vantok.dll" "$stage/$folder/"
    if grep -q '^VANTOK_BUILD_PELLUM:BOOL=ON$' "$build/CMakeCache.txt"; then
        cp "$build/bin/Pellum.exe" "$stage/$folder/"
    fi
done
# Windows' line ends, for Notepad and the like.
sed 's/$/\r/' packaging/windows/README.txt >"$stage/README.txt"
sed 's/$/\r/' LICENSE >"$stage/LICENSE.txt"

(cd build-windows && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$PWD/build-windows/$name.zip"
