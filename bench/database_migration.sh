#!/usr/bin/env bash
# Measures a migration through the database extensions: a generated table of
# ROWS (default 1,000,000) rows of mixed Korean and English text, enciphered
# in code page 949 and then deciphered back in place,
#   UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')
# in SQLite (the sqlite3 shell) and in PostgreSQL (a server of its own, set
# up like the extension's test: staged copy, Unix socket, as nobody when run
# as root). Prints rows per second for each step. Not run by the tests.
#   bench/database_migration.sh BUILD_DIR [ROWS]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
rows=${2:-1000000}
pg_config=$(grep '^PG_CONFIG:' "$build_dir/CMakeCache.txt" | cut -d= -f2)

work=$(mktemp -d)
as_server_user=()
started=
cleanup() {
    [ -z "$started" ] || "${as_server_user[@]}" "$stage$bindir/pg_ctl" stop -D "$work/data" -m fast -s || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

rate() {  # label seconds
    awk -v label="$1" -v s="$2" -v n="$rows" 'BEGIN { printf "%-44s %8.2f s %10.0f rows/s\n", label, s, n / s }'
}
timed() {  # label command...: runs the command, prints its rate
    local label=$1 start end
    shift
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    rate "$label" "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
}

# The texts: a Korean surname, an English word or two, a number, Korean
# words, of 10 to 40 characters.
texts_sql="substr('김이박최정강조윤장임한오서신권황안송류홍', i % 20 + 1, 1) || ' customer ' || i
           || substr(' 서울특별시 강남구 테헤란로 street 한국어 text', 1, 3 + i % 23)"

echo "== SQLite ($rows rows)"
db=$work/bench.db
sqlite() { sqlite3 -bail "$db" ".load $build_dir/sqlite/vantok" "$@"; }
sqlite "CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT);
        WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
        INSERT INTO t SELECT i, $texts_sql FROM n;"
timed "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')" sqlite "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
timed "UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')" sqlite "UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')"
timed "UPDATE t SET c = c (no function, for scale)" sqlite "UPDATE t SET c = c || ''"

echo "== PostgreSQL ($rows rows)"
bindir=$("$pg_config" --bindir)
pkglibdir=$("$pg_config" --pkglibdir)
sharedir=$("$pg_config" --sharedir)
stage=$work/stage
DESTDIR=$stage cmake --install "$build_dir" --component postgresql >/dev/null
mkdir -p "$stage$bindir"
cp "$bindir/postgres" "$bindir/initdb" "$bindir/pg_ctl" "$stage$bindir/"
for pair in "$pkglibdir:$stage$pkglibdir" "$sharedir:$stage$sharedir" "$sharedir/extension:$stage$sharedir/extension"; do
    for entry in "${pair%%:*}"/*; do [ -e "${pair#*:}/$(basename "$entry")" ] || ln -s "$entry" "${pair#*:}/"; done
done
if [ "$(id -u)" -eq 0 ]; then
    as_server_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
    chown nobody:nogroup "$work"
fi
"${as_server_user[@]}" "$stage$bindir/initdb" -D "$work/data" -U postgres --auth=trust --encoding=UTF8 \
    --locale=C.UTF-8 >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 1; }
started=yes
"${as_server_user[@]}" "$stage$bindir/pg_ctl" start -D "$work/data" -w -l "$work/server.log" \
    -o "-c listen_addresses= -k $work -c shared_buffers=256MB -c max_wal_size=4GB" >/dev/null ||
    { cat "$work/server.log" >&2; exit 1; }
pg() { PGCLIENTENCODING=UTF8 psql -X -q -At -v ON_ERROR_STOP=1 -h "$work" -U postgres -d postgres "$@"; }
pg -c "CREATE EXTENSION vantok;
       CREATE TABLE t(id integer PRIMARY KEY, c text);
       INSERT INTO t SELECT i, $texts_sql FROM generate_series(1, $rows) AS i;" -c "VACUUM ANALYZE t"
timed "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')" pg -c "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
pg -c "VACUUM t"
timed "UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')" pg -c "UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')"
pg -c "VACUUM t"
timed "UPDATE t SET c = c (no function, for scale)" pg -c "UPDATE t SET c = c || ''"
timed "CREATE TABLE AS (parallel) vantok_encrypt" pg -c "SET max_parallel_workers_per_gather = 2;
    CREATE TABLE u AS SELECT id, vantok_encrypt(c, 37, 'CP949') AS c FROM t"
echo "(as of: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-))"
