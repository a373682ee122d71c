#!/usr/bin/env bash
# More than one machine, with what PostgreSQL ships: a table partitioned
# across two other PostgreSQL servers through postgres_fdw foreign
# partitions, all three servers of the test's own on this machine
# (test_servers.sh), the extension installed on each and named in the
# foreign servers' `extensions` option, so that postgres_fdw may send its
# calls to the shards. The calls then run where the rows are: in the
# remote SQL of each partition's scan, and in an UPDATE sent whole to each
# shard (a direct modification). Their results are a single server's.
#   foreign_partitions_test.sh PG_CONFIG BUILD_DIR
set -euo pipefail
pg_config=$1
build_dir=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/test_servers.sh"
cleanup() {
    stop_servers
    rm -rf "$work"
}
trap cleanup EXIT

stage_postgresql
for server in coordinator shard1 shard2; do start_server $server; done
psql_at() {  # server, psql's arguments
    PGCLIENTENCODING=UTF8 command psql -X -q -At -v ON_ERROR_STOP=1 -h "$work/$1" -U postgres -d postgres "${@:2}"
}

for shard in shard1 shard2; do
    psql_at $shard -c "CREATE EXTENSION vantok" -c "CREATE TABLE customers(id integer PRIMARY KEY, c text NOT NULL)"
done
psql_at coordinator -c "CREATE EXTENSION vantok" -c "CREATE EXTENSION postgres_fdw"
for shard in shard1 shard2; do
    psql_at coordinator \
        -c "CREATE SERVER $shard FOREIGN DATA WRAPPER postgres_fdw
                OPTIONS (host '$work/$shard', dbname 'postgres', extensions 'vantok')" \
        -c "CREATE USER MAPPING FOR postgres SERVER $shard OPTIONS (user 'postgres')"
done
# Rows 1 to 1000 on shard1, the rest on shard2; the same rows in a table of
# the coordinator's own, the single server to compare with.
rows="SELECT i AS id, vantok_encrypt(substr('김이박최정강조윤장임', i % 10 + 1, 1 + i % 3) || ' customer ' || i
                                     || substr(' 서울 부산 text 한국어', 1, i % 17), 37, 'CP949') AS c
      FROM generate_series(1, 2000) AS i"
psql_at coordinator -c "
    CREATE TABLE t(id integer NOT NULL, c text NOT NULL) PARTITION BY RANGE (id);
    CREATE FOREIGN TABLE t_low PARTITION OF t FOR VALUES FROM (MINVALUE) TO (1001)
        SERVER shard1 OPTIONS (table_name 'customers');
    CREATE FOREIGN TABLE t_high PARTITION OF t FOR VALUES FROM (1001) TO (MAXVALUE)
        SERVER shard2 OPTIONS (table_name 'customers');
    INSERT INTO t $rows;
    CREATE TABLE single AS $rows;"
for shard in shard1 shard2; do
    [ "$(psql_at $shard -c "SELECT count(*) FROM customers")" = 1000 ] || fail "$shard does not hold 1000 rows"
done

# Each partition's scan sends the call to its shard, in its remote SQL.
select="SELECT id, vantok_decrypt(c, 37, 'CP949') FROM t WHERE vantok_decrypt(c, 37, 'CP949') LIKE '김%'"
plan=$(psql_at coordinator -c "EXPLAIN VERBOSE $select")
remote_calls=$(grep -c "Remote SQL: SELECT .*public.vantok_decrypt(c, 37, 'CP949'::text)" <<<"$plan" || true)
[ "$remote_calls" = 2 ] || fail "the call is not in both partitions' remote SQL: $plan"
single_select="SELECT id, vantok_decrypt(c, 37, 'CP949') FROM single WHERE vantok_decrypt(c, 37, 'CP949') LIKE '김%'"
[ "$(psql_at coordinator -c "$select ORDER BY id")" = "$(psql_at coordinator -c "$single_select ORDER BY id")" ] ||
    fail "the shards' rows differ from the single server's"

# A new key for every row: one UPDATE sent whole to each shard.
rekey="SET c = vantok_encrypt(vantok_decrypt(c, 37, 'CP949'), 38, 'CP949') WHERE id % 3 <> 0"
plan=$(psql_at coordinator -c "EXPLAIN VERBOSE UPDATE t $rekey")
direct=$(grep -c "Remote SQL: UPDATE public.customers SET c = public.vantok_encrypt(public.vantok_decrypt(c, 37, 'CP949'::text), 38, 'CP949'::text)" <<<"$plan" || true)
[ "$direct" = 2 ] && grep -q "Foreign Update on public.t_low" <<<"$plan" && ! grep -q "FOR UPDATE" <<<"$plan" ||
    fail "the UPDATE is not sent whole to both shards: $plan"
psql_at coordinator -c "UPDATE t $rekey" -c "UPDATE single $rekey"
[ "$(psql_at coordinator -c "SELECT id, c FROM t ORDER BY id")" = "$(psql_at coordinator -c "SELECT id, c FROM single ORDER BY id")" ] ||
    fail "the shards' cipher texts after the UPDATE differ from the single server's"

echo "PostgreSQL: three servers, calls run on both shards, in their scans and a direct UPDATE, as on one server"
