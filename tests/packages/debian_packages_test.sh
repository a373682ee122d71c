#!/usr/bin/env bash
# Builds the Debian packages with cpack from a built tree and checks them
# without installing them on this machine: their names, contents and control
# fields, that lintian passes them, that apt can resolve their dependencies,
# and, unpacked into a folder, that the tool runs and that programs build
# against them with find_package(Vantok) and pkg-config. (The real `apt-get install ./*.deb`
# runs in a fresh Debian root: tests/packages/fresh_install_test.sh.)
#   debian_packages_test.sh BUILD_DIR WORK_DIR LIBDIR WITH_PELLUM WITH_SQLITE POSTGRESQL_PACKAGE GENERATOR [MAKE_PROGRAM]
# POSTGRESQL_PACKAGE is the PostgreSQL extension's package, or empty when it is not built.
# VANTOK_VERSION is the project's version, which CMake passes.
set -euo pipefail
build=$1
work=$2
libdir=$3
with_pellum=$4
with_sqlite=$5
postgresql_package=$6
generator=$7
make_program=${8:-}
here=$(cd "$(dirname "$0")" && pwd)
version=${VANTOK_VERSION:?not set: CMake passes the version of the project}
rm -rf "$work"
mkdir -p "$work"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; exit 1; }
mkdir -p "$work/debs"
mv "$work"/cpack/*.deb "$work/debs/"
cd "$work/debs"

failed=0
fail() { echo "FAILED: $*" >&2; failed=1; }

# package | entries its Depends must hold (a name alone: any version) |
# entries its Recommends must hold | files it must hold
expected=(
    "libvantok1|libc6;libstdc++6||$libdir/libVantok.so $libdir/libVantok.so.1 $libdir/libVantok.so.$version"
    "libvantok-dev|libvantok1 (= $version)||include/vantok/vantok.h include/vantok/exception.hpp $libdir/cmake/Vantok/VantokConfig.cmake $libdir/pkgconfig/vantok.pc"
    "vantok|libvantok1 (= $version)||bin/vantok share/man/man1/vantok.1.gz$(if [ "$with_sqlite" = ON ]; then echo " $libdir/sqlite3/vantok.so"; fi)"
)
if [ -n "$postgresql_package" ]; then
    server=${postgresql_package%-vantok}
    major=${server#postgresql-}
    expected+=("$postgresql_package|$server||lib/postgresql/$major/lib/vantok.so share/postgresql/$major/extension/vantok.control share/postgresql/$major/extension/vantok--1.0.sql share/postgresql/$major/extension/vantok--1.0--1.1.sql share/postgresql/$major/extension/vantok--1.1--1.2.sql")
fi
[ "$with_pellum" = ON ] && expected+=(
    "pellum|libvantok1 (= $version);libqt6widgets6|qt6-qpa-plugins;fonts-nanum|bin/Pellum share/man/man1/Pellum.1.gz share/applications/pellum.desktop share/icons/hicolor/32x32/apps/pellum.png")

# deb field wanted: the control field holds every ";"-separated entry of
# `wanted`, each a name alone (any version) or a name with its version.
field_holds() {
    local deb=$1 field=$2 wanted=$3 actual entry entries
    actual=$(dpkg-deb -f "$deb" "$field")
    IFS=';' read -ra entries <<<"$wanted"
    for entry in "${entries[@]}"; do
        sed 's/, /\n/g' <<<"$actual" |
            awk -v want="$entry" '$0 == want || index($0, want " (") == 1 { found = 1 } END { exit !found }' ||
            fail "${deb%%_*}: $field lacks $entry"
    done
}

names=()
for entry in "${expected[@]}"; do
    IFS='|' read -r package depends recommends files <<<"$entry"
    names+=("$package")
    deb=${package}_${version}_amd64.deb
    [ -f "$deb" ] || { fail "$deb was not built"; continue; }
    echo "$package: $(stat -c %s "$deb") bytes; Depends: $(dpkg-deb -f "$deb" Depends); Recommends: $(dpkg-deb -f "$deb" Recommends)"
    field_holds "$deb" Depends "$depends"
    field_holds "$deb" Recommends "$recommends"
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for file in $files usr/share/doc/$package/copyright; do
        [[ $file == usr/* ]] || file=usr/$file
        grep -qx "./$file" <<<"$contents" || fail "$package lacks /$file"
    done
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/doc/$package/copyright" | grep -q '^License: MIT$' ||
        fail "$package: copyright does not name the MIT licence"
done
built=$(ls ./*.deb | sed 's|^\./||; s|_.*||' | sort | tr '\n' ' ')
[ "$built" = "$(printf '%s\n' "${names[@]}" | sort | tr '\n' ' ')" ] || fail "unexpected packages: $built"

# The library package tells dpkg-shlibdeps which package provides
# libVantok.so.1, and runs ldconfig on install through a trigger.
control=$(dpkg-deb --ctrl-tarfile libvantok1_${version}_amd64.deb | tar -xO ./shlibs ./triggers)
grep -qx "libVantok 1 libvantok1 (>= $version)" <<<"$control" || fail "libvantok1: no shlibs line"
grep -qx "activate-noawait ldconfig" <<<"$control" || fail "libvantok1: no ldconfig trigger"

# Debian's own checks: no error and no warning, but those overridden in the
# package with the reason beside it (packaging/*.lintian-overrides). They
# hold for Debian's layout, which a tree configured for /usr gives (the
# library in the multiarch folder); from another tree the packages are only
# checked for what they hold, and the test reports itself skipped.
lintian_run=0
if [[ $libdir == lib/*-linux-gnu* ]]; then
    lintian_run=1
    if ! lintian --fail-on error,warning --tag-display-limit 0 ./*.deb >"$work/lintian.log" 2>&1; then
        cat "$work/lintian.log"
        fail "lintian finds errors or warnings"
    fi
fi

# apt finds every dependency (a simulation: nothing is installed).
apt-get install --simulate ./*.deb >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt cannot install the packages"; }

# Unpacked into a folder, the packages work as a tree of their own.
root=$work/root
for deb in ./*.deb; do dpkg-deb -x "$deb" "$root"; done
[ "$("$root/usr/bin/vantok" --version)" = "vantok $version" ] || fail "the unpacked vantok --version"
[ "$("$root/usr/bin/vantok" encrypt --key 37 -t 'Hello, world')" = "SLbnft5SUxrFrg9/" ] || fail "the unpacked vantok encrypt"
"$here/../install/consumers_test.sh" "$root/usr" "$libdir" "$work/consumers" "$generator" "$make_program" ||
    fail "the consumers against the unpacked packages"

[ "$failed" -eq 0 ] || exit 1
echo "the Debian packages are complete"
if [ "$lintian_run" -eq 0 ]; then
    echo "lintian not run: the libraries are in /usr/$libdir, not Debian's multiarch folder; configure with -DCMAKE_INSTALL_PREFIX=/usr"
    exit 77
fi
