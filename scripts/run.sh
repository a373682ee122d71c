#!/usr/bin/env bash
# Builds Pellum and the Vantok library and starts Pellum on this desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pellum needs a desktop: no display found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
    exit 1
fi

# Qt's X11 platform is part of its base packages; on a Wayland desktop the
# window needs Qt's Wayland platform, which nothing else installs.
# The build configures the command-line tool too, which needs libacl and
# libattr.
packages=(cmake ninja-build g++ qt6-base-dev fonts-nanum libacl1-dev libattr1-dev)
[ -z "${WAYLAND_DISPLAY:-}" ] || packages+=(qt6-wayland)
scripts/ensure-packages "${packages[@]}"

cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF \
    -DVANTOK_BUILD_SQLITE=OFF -DVANTOK_BUILD_POSTGRESQL=OFF >/dev/null
cmake --build build-app --target Pellum
exec build-app/bin/Pellum
