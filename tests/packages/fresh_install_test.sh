#!/usr/bin/env bash
# The Debian packages on a machine that has nothing else: run in a fresh
# Debian 12 root as root,
#   ../shared/tools/fresh-debian tests/packages/fresh_install_test.sh
# It builds the packages as the README says, removes every package the build
# brought in, installs the .deb files with apt-get (which must fetch every
# dependency from Debian by itself), and checks the tool, the library's
# registration with the loader and, once the consumers' own compilers are
# installed, a pkg-config and a find_package(Vantok) program, neither of
# which is told where the library is; the SQLite extension in the sqlite3
# shell and the PostgreSQL extension in the packaged server, created by its
# superuser and by a database owner who is none, as the README shows them.
# Finally it removes the packages again.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "run me as root, in a root that may be changed" >&2; exit 2; }
export DEBIAN_FRONTEND=noninteractive
fail() { echo "FAILED: $*" >&2; exit 1; }
installed() { dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' | sort; }

echo "== Building the packages"
before=$(installed)
# The README's block:
scripts/ensure-packages cmake ninja-build g++ qt6-base-dev libsqlite3-dev sqlite3 postgresql-server-dev-15 make \
    pkg-config dpkg-dev file
cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF -DVANTOK_BUILD_BENCHMARKS=OFF
cmake --build build
(cd build && cpack -G DEB)
# The version the build took from project().
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)

echo "== Removing what the build installed"
build_packages=$(comm -13 <(echo "$before") <(installed))
apt-get purge -y -qq $build_packages >/dev/null
apt-get autoremove --purge -y -qq >/dev/null
for gone in g++ cmake pkg-config libqt6widgets6 libstdc++-12-dev; do
    if installed | grep -qx "$gone"; then fail "still installed after the purge: $gone"; fi
done

echo "== apt-get install ./build/*.deb"
ls -l build/*.deb
apt-get install -y -qq ./build/*.deb >/tmp/apt-install.log 2>&1 || { cat /tmp/apt-install.log; exit 1; }
grep -E '^(Setting up|Processing triggers for libc-bin)' /tmp/apt-install.log
packages="libvantok1 libvantok-dev vantok pellum postgresql-15-vantok"
for package in $packages; do
    echo "$package: $(dpkg-query -W -f='${Installed-Size} KiB installed; Depends: ${Depends}' "$package")"
done

echo "== The installed tool and library"
vantok --version
[ "$(vantok --version)" = "vantok $version" ] || fail "vantok --version"
[ "$(vantok encrypt --key 37 -t 'Hello, world')" = "SLbnft5SUxrFrg9/" ] || fail "vantok encrypt"
ldconfig -p | grep -F 'libVantok.so.1 '
if ldd /usr/bin/Pellum | grep -F 'not found'; then fail "Pellum lacks a library"; fi
[ -f /usr/share/man/man1/vantok.1.gz ] || fail "no manual page"
apt-get install -y -qq --no-install-recommends sqlite3 >/dev/null
# The README's line:
[ "$(sqlite3 :memory: ".load /usr/lib/x86_64-linux-gnu/sqlite3/vantok" "SELECT vantok_encrypt('Hello, world', 37);")" = \
    "SLbnft5SUxrFrg9/" ] || fail "the SQLite extension"

echo "== The PostgreSQL extension in the packaged server"
# The README's lines, psql given its input here instead of a terminal.
service postgresql start
as_postgres() { runuser -u postgres -- psql -X -q -At -v ON_ERROR_STOP=1 "$@"; }
[ "$(as_postgres -c "CREATE EXTENSION vantok" -c "SELECT vantok_encrypt('Hello, world', 37)")" = "SLbnft5SUxrFrg9/" ] ||
    fail "the PostgreSQL extension as postgres"
# A database owner who is no superuser creates the trusted extension.
as_postgres -c "CREATE ROLE shopkeeper LOGIN" -c "CREATE DATABASE shop OWNER shopkeeper"
[ "$(as_postgres -d shop -c "SET ROLE shopkeeper" -c "CREATE EXTENSION vantok" \
         -c "SELECT extowner::regrole FROM pg_extension WHERE extname = 'vantok'" \
         -c "SELECT vantok_decrypt('SLbnft5SUxrFrg9/', 37)")" = $'shopkeeper\nHello, world' ] ||
    fail "the PostgreSQL extension as the database's owner"
service postgresql stop

echo "== Programs built against the packages (the compilers installed only now)"
apt-get install -y -qq --no-install-recommends gcc g++ make cmake pkg-config >/dev/null
work=$(mktemp -d)
# No run path and no LD_LIBRARY_PATH: the loader finds the library itself.
cc -std=c11 -Wall -Wextra -o "$work/pkgconfig-consumer" tests/install/consumers/pkgconfig/consumer.c \
    $(pkg-config --cflags --libs vantok)
"$work/pkgconfig-consumer"
if readelf -d "$work/pkgconfig-consumer" | grep -E 'RPATH|RUNPATH'; then fail "the consumer has a run path"; fi
cmake -S tests/install/consumers/cmake -B "$work/cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/cmake" >/dev/null
"$work/cmake/consumer"

echo "== Removing the packages"
apt-get purge -y -qq $packages >/dev/null
if ldconfig -p | grep -F libVantok; then fail "the loader still lists the library"; fi
if [ -e /usr/bin/vantok ]; then fail "vantok is still there"; fi
echo "the Debian packages install, work and uninstall on a fresh Debian 12"
