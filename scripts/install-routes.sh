#!/usr/bin/env bash
# Follows the README's install routes as a new user would: the blocks marked
# ```sh install:COMPONENT, taken from README.md itself, run in the README's
# order as root without sudo, each followed by a check that its component
# works. Meant for a fresh Debian 12 root, which it changes:
#   ../shared/tools/fresh-debian scripts/install-routes.sh
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "run me as root, in a root that may be changed" >&2; exit 2; }
fail() { echo "FAILED: $*" >&2; exit 1; }
# A check's commands stop the run as the routes' do, saying which.
trap 'echo "FAILED: line $LINENO: $BASH_COMMAND" >&2' ERR

# The README's apt-get lines ask before they install; here the answer is yes.
export DEBIAN_FRONTEND=noninteractive
export APT_CONFIG=$(mktemp)
echo 'APT::Get::Assume-Yes "true";' >"$APT_CONFIG"

routes=()
declare -A route_commands
route=""
while IFS= read -r line; do
    if [ -z "$route" ] && [[ $line =~ ^\`\`\`sh\ install:([a-z]+)$ ]]; then
        route=${BASH_REMATCH[1]}
        routes+=("$route")
    elif [ -n "$route" ] && [ "$line" = '```' ]; then
        route=""
    elif [ -n "$route" ]; then
        route_commands[$route]+="$line"$'\n'
    fi
done <README.md
[ "${routes[*]}" = "packages tool sqlite postgresql c python pellum windows" ] ||
    fail "the README's install routes are '${routes[*]}', not the packages' build and then one per component in the order of its table"

check_packages() {
    for package in libvantok1 libvantok-dev vantok pellum postgresql-15-vantok; do
        ls build/${package}_*.deb
    done
}
check_tool() {
    [ "$(vantok encrypt --key 37 -t 'Hello, world')" = "SLbnft5SUxrFrg9/" ] || fail "vantok encrypt"
    [ -f /usr/share/man/man1/vantok.1.gz ] || fail "no manual page"
}
check_sqlite() {
    [ "$(sqlite3 :memory: ".load /usr/lib/x86_64-linux-gnu/sqlite3/vantok" \
             "SELECT vantok_decrypt('x8RrtR5j', 37, 'CP949')")" = "한국어" ] || fail "the SQLite extension"
}
check_postgresql() {
    as_postgres() { runuser -u postgres -- psql -X -q -At -v ON_ERROR_STOP=1 "$@"; }
    [ "$(as_postgres -c "SELECT vantok_encrypt('Hello, world', 37)")" = "SLbnft5SUxrFrg9/" ] ||
        fail "the extension the route created"
    # A database's owner who is no superuser creates the trusted extension.
    as_postgres -c "CREATE ROLE shopkeeper LOGIN" -c "CREATE DATABASE shop OWNER shopkeeper"
    [ "$(as_postgres -d shop -c "SET ROLE shopkeeper" -c "CREATE EXTENSION vantok" \
             -c "SELECT extowner::regrole FROM pg_extension WHERE extname = 'vantok'" \
             -c "SELECT vantok_decrypt('SLbnft5SUxrFrg9/', 37)")" = $'shopkeeper\nHello, world' ] ||
        fail "CREATE EXTENSION as the database's owner"
}
check_c() {
    local work
    work=$(mktemp -d)
    # No run path and no LD_LIBRARY_PATH: the loader finds the library itself.
    cc -std=c11 -Wall -Wextra -o "$work/consumer" tests/install/consumers/pkgconfig/consumer.c \
        $(pkg-config --cflags --libs vantok)
    "$work/consumer"
    cmake -S tests/install/consumers/cmake -B "$work/cmake" -G Ninja >/dev/null
    cmake --build "$work/cmake" >/dev/null
    "$work/cmake/consumer"
}
check_python() {
    ~/.venvs/vantok/bin/python -c \
        'import vantok; assert vantok.decrypt(b"SLbnft5SUxrFrg9/", 37) == b"Hello, world"; print(vantok.__file__)'
}
check_pellum() {
    [ -x /usr/bin/Pellum ] || fail "no /usr/bin/Pellum"
    if ldd /usr/bin/Pellum | grep -F 'not found'; then fail "Pellum lacks a library"; fi
}
check_windows() {
    tests/windows/check_zip.sh build-windows/vantok-*-windows.zip || fail "the Windows zip"
}

for route in "${routes[@]}"; do
    echo "== The README's install route '$route':"
    printf '%s' "${route_commands[$route]}"
    start=$SECONDS
    bash -euo pipefail -c "${route_commands[$route]}" || fail "the route '$route'"
    "check_$route"
    echo "== '$route' works ($((SECONDS - start)) s)"
done
service postgresql stop
echo "every install route of the README works, in its order"
