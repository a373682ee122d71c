#!/usr/bin/env bash
# Builds Pellum and the Vantok library and starts Pellum on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pellum needs a desktop: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    exit 1
fi

scripts/ensure-packages cmake ninja-build g++ qt6-base-dev fonts-nanum

cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build-app --target Pellum
exec build-app/bin/Pellum
