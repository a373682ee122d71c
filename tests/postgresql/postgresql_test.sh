#!/usr/bin/env bash
# The PostgreSQL extension in a real PostgreSQL server of the test's own
# (test_servers.sh), stopped when the test ends, however it ends: whole
# tables, parallel plans, cancels and memory. Each function's own cases
# are pg_regress's (regress_test.sh).
#   postgresql_test.sh PG_CONFIG BUILD_DIR VANTOK
set -euo pipefail
pg_config=$1
build_dir=$2
vantok=$3

fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
source "$(dirname "$0")/test_servers.sh"
cleanup() {
    stop_servers
    rm -rf "$work"
}
trap cleanup EXIT

stage_postgresql
start_server main -c max_worker_processes=4 -c max_parallel_workers=2
socket=$work/main

psql_as() {  # user, psql's arguments
    PGCLIENTENCODING=UTF8 command psql -X -q -At -v ON_ERROR_STOP=1 -h "$socket" -U "$@"
}
psql() { psql_as postgres "$@"; }

psql -d postgres -c "CREATE EXTENSION vantok"

# The extension is trusted: the owner of a database who is no superuser
# creates it there, owns it, and calls its functions.
psql -d postgres -c "CREATE ROLE shopkeeper LOGIN" -c "CREATE DATABASE shop OWNER shopkeeper"
output=$(psql_as shopkeeper -d shop -c "CREATE EXTENSION vantok" 2>&1) ||
    fail "a database owner who is no superuser cannot create the extension: $output"
as_owner=$(psql_as shopkeeper -d shop -c "SELECT rolsuper FROM pg_roles WHERE rolname = current_user" \
               -c "SELECT extowner::regrole FROM pg_extension WHERE extname = 'vantok'" \
               -c "SELECT vantok_encrypt('한국어', 37, 'CP949') || ' ' || vantok_decrypt('x8RrtR5j', 37, 'CP949')")
[ "$as_owner" = $'f\nshopkeeper\nx8RrtR5j 한국어' ] || fail "as the database owner: $as_owner"

# At default settings (two workers a Gather), the planner deciphers a
# million rows in parallel workers. Only the plan is asked for, so the
# table holds any cipher texts of about the usual length.
psql -d postgres -c "CREATE TABLE million AS SELECT repeat('x8RrtR5j', 1 + i % 5) AS c FROM generate_series(1, 1000000) AS i" \
    -c "ANALYZE million"
plan=$(psql -d postgres -c "EXPLAIN CREATE TABLE million_plain AS SELECT vantok_decrypt(c, 37, 'CP949') FROM million")
grep -q "^Gather" <<<"$plan" && grep -q "Workers Planned: 2" <<<"$plan" && grep -q "Parallel Seq Scan on million" <<<"$plan" ||
    fail "deciphering a million rows is planned without two parallel workers: $plan"

# 20,000 rows of Korean and English, enciphered by the extension and, for
# comparison, by the vantok tool, which calls the library.
psql -d postgres -c "
    CREATE TABLE customers(id integer PRIMARY KEY, name text NOT NULL);
    INSERT INTO customers
    SELECT i, substr('김이박최정강조윤장임', i % 10 + 1, 1 + i % 3) || ' customer ' || i
              || substr(' 서울 부산 text 한국어', 1, i % 17)
    FROM generate_series(1, 20000) AS i;
    ANALYZE customers;"
psql -d postgres -c "COPY (SELECT name FROM customers ORDER BY id) TO STDOUT" >"$work/names"
"$vantok" encrypt --key 37 <"$work/names" >"$work/expected_cp949"
"$vantok" encrypt --charset raw --key -7 <"$work/names" >"$work/expected_raw"
psql -d postgres -c "COPY (SELECT vantok_encrypt(name, 37, 'CP949') FROM customers ORDER BY id) TO STDOUT" >"$work/cp949"
psql -d postgres -c "COPY (SELECT vantok_encrypt(name, -7) FROM customers ORDER BY id) TO STDOUT" >"$work/raw"
cmp -s "$work/expected_cp949" "$work/cp949" || fail "cipher texts in CP949 differ from the tool's"
cmp -s "$work/expected_raw" "$work/raw" || fail "cipher texts of the bytes differ from the tool's"

# The migration in place and back.
psql -d postgres -c "
    CREATE TABLE ciphers AS SELECT id, vantok_encrypt(name, 37, 'CP949') AS name FROM customers;
    UPDATE ciphers SET name = vantok_decrypt(name, 37, 'CP949');"
differing=$(psql -d postgres -c "SELECT count(*) FROM ciphers JOIN customers USING (id) WHERE ciphers.name <> customers.name")
[ "$differing" = 0 ] || fail "$differing names differ after the migration and back"

# Parallel workers give the library's cipher texts and the texts back.
paste <(seq 1 20000) "$work/expected_cp949" |
    psql -d postgres -c "CREATE TABLE expected(id integer, cipher text)" -c "COPY expected FROM STDIN" \
        -c "CREATE TABLE checked AS SELECT id, name, cipher FROM customers JOIN expected USING (id)" \
        -c "ANALYZE checked"
parallel_settings="SET parallel_setup_cost = 0; SET parallel_tuple_cost = 0; SET min_parallel_table_scan_size = 0;
                   SET max_parallel_workers_per_gather = 2;"
check="SELECT count(*) FROM checked
       WHERE vantok_encrypt(name, 37, 'CP949') = cipher AND vantok_decrypt(cipher, 37, 'CP949') = name"
plan=$(psql -d postgres -c "$parallel_settings EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) $check")
grep -q "Parallel Seq Scan" <<<"$plan" || fail "no parallel sequential scan: $plan"
grep -Eq "Workers Launched: [1-9]" <<<"$plan" || fail "no parallel worker ran: $plan"
! grep -q "Rows Removed by Filter" <<<"$plan" || fail "rows differ from the library's in the parallel scan: $plan"
matched=$(psql -d postgres -c "$parallel_settings $check")
[ "$matched" = 20000 ] || fail "$matched of 20000 rows as the library gives them in parallel"
# An error raised in a worker reaches the client with its message. Every
# row fails alike (a cipher text one character too long), whichever process
# reaches which row first.
if output=$(psql -d postgres -c "$parallel_settings SELECT count(*) FROM checked WHERE vantok_decrypt(cipher || 'A', 37) = ''" 2>&1); then
    fail "deciphering over-long cipher texts succeeded: $output"
fi
grep -q "Base64: Incorrect string format" <<<"$output" || fail "a worker's error was lost: $output"

# Both readings of the key step's constants, the fourth argument beside the
# charset: the known answers of the cipher written out again apart from the
# library, in both directions. The table's texts are UTF-8 or CP949.
/usr/bin/env python3 - "$(dirname "$0")/../known_answers" >"$work/known" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import reference_cipher
for constants, key, text, cipher in reference_cipher.known_answers():
    try:
        charset, plain = "UTF-8", text.decode("utf-8")
    except UnicodeDecodeError:
        charset, plain = "CP949", text.decode("cp949")
    print(constants, key, charset, plain, cipher, sep="\t")
PY
known=$(psql -d postgres -c "CREATE TABLE known(constants text, key integer, charset text, plain text, cipher text)" \
            -c "COPY known FROM STDIN" \
            -c "SELECT count(*) FILTER (WHERE vantok_encrypt(plain, key, charset, constants) IS DISTINCT FROM cipher
                                        OR vantok_decrypt(cipher, key, charset, constants) IS DISTINCT FROM plain)
                       || ' of ' || count(*) FROM known" <"$work/known")
[ "$known" = "0 of $(wc -l <"$work/known")" ] || fail "known answers of both readings that differ: $known"

# A message cut short to fit ends at a whole character, so that it reaches a
# client in another encoding as it is.
output=$(psql -d postgres -c "SET client_encoding = 'LATIN1'" \
              -c "SELECT vantok_encrypt('a', 37, 'xx' || repeat('x' || chr(233), 300))" 2>&1) && fail "a long bad charset name was taken"
grep -q "ERROR:  no conversion from character set UTF-8 to xxxé" <<<"$(iconv -f LATIN1 -t UTF-8 <<<"$output")" ||
    fail "a long message cut short: $output"
# Long calls stop soon after a cancel. On a value of 260 MB (220 MB in
# CP949), made in the server, each call is timed in full, and so is making or
# reading its value alone. Then a statement timeout, and pg_cancel_backend
# from another session, stop it a third of the way into its own work, and it
# must end in less than half the time it had left. Two things on a busy
# machine are not the call's: starting psql and connecting, and making or
# reading the value, which PostgreSQL does without a check for interrupts.
# So the statement timeout's call is timed as the server runs it (psql's
# \timing, from sending the statement to its end), against the full call
# timed so too, as the timeout counts from the statement's start; and a
# call cannot stop before its value is read, so the stop counts from then
# when that is later. The backend goes on: the
# same session then gives the right answer, and calls stopped one after
# another leave no memory behind. The value's repeats, 13 bytes long (11 in
# CP949), put characters across wherever the work may be cut into pieces,
# and it comes back whole.
big_plain="repeat(repeat('한국 text! ', 1000), 20000)"
psql -d postgres -c "CREATE TABLE big AS SELECT vantok_encrypt($big_plain, 37, 'CP949') AS cipher"
[ "$(psql -d postgres -c "SELECT vantok_decrypt(cipher, 37, 'CP949') = $big_plain FROM big")" = t ] ||
    fail "a long text did not come back whole"
# CP1255 joins a letter and the point after it (alef and qamats into U+FB2F)
# in a long text too, wherever its work is cut.
joined="SELECT vantok_decrypt(vantok_encrypt(decode(concat('61', repeat('e0c8', 2000000)), 'hex'), 37), 37, 'CP1255')
               = concat('a', repeat(chr(64303), 2000000))"
[ "$(psql -d postgres -c "$joined")" = t ] || fail "alef and qamats in a long text were not joined"
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
statement_ms() {  # psql's output with \timing on: its last statement's time, in whole ms
    sed -n 's/^Time: \([0-9]*\)\..*/\1/p' <<<"$1" | tail -n 1
}
# timed NAME WHAT: runs the call NAME, or its value alone (WHAT is call or
# value), and keeps the slowest of its times in all (starting psql and
# connecting too) in ${WHAT}_all[NAME], and in the server in
# ${WHAT}_server[NAME]; and the fastest in the server in
# ${WHAT}_fastest[NAME].
declare -A call value length call_all call_server call_fastest value_all value_server value_fastest
timed() {
    local -n statement=$2 in_all=$2_all in_server=$2_server fastest=$2_fastest
    local start output all server
    start=$(now_ms)
    output=$(psql -d postgres -c '\timing on' -c "${statement[$1]}" 2>"$work/timed.err") ||
        fail "${statement[$1]}: $(cat "$work/timed.err")"
    all=$(( $(now_ms) - start ))
    server=$(statement_ms "$output")
    [ "$(head -n 1 <<<"$output")" = "${length[$1 $2]}" ] || fail "${statement[$1]}: gave $output, not ${length[$1 $2]}"
    (( all <= ${in_all[$1]:-0} )) || in_all[$1]=$all
    (( server <= ${in_server[$1]:-0} )) || in_server[$1]=$server
    (( server >= ${fastest[$1]:-server + 1} )) || fastest[$1]=$server
}
# When to stop the call NAME: a third of the way into its own work, as fast
# as it has run, so that a call timed on a busy moment does not put the
# stop past the end of a faster one.
stop_at() {
    echo $(( value_fastest[$1] + (call_fastest[$1] - value_fastest[$1]) / 3 ))
}
call[encrypt]="SELECT octet_length(vantok_encrypt($big_plain, 37, 'CP949'))"
value[encrypt]="SELECT octet_length($big_plain)"
call[decrypt]="SELECT octet_length(vantok_decrypt(cipher, 37, 'CP949')) FROM big"
value[decrypt]="SELECT octet_length(cipher || '') FROM big"
length=(["encrypt call"]=293333336 ["encrypt value"]=260000000 ["decrypt call"]=260000000 ["decrypt value"]=293333336)
for name in encrypt decrypt; do
    timed $name call
    timed $name value
done
stopped_soon() {  # name how stopped-at-ms ended-at-ms, and what they count: all or server
    # The call, and its value alone, are timed again, and the slower of the
    # two times counts: a machine that got busier since the first would
    # otherwise make the stopped call look slow to stop.
    timed $1 call
    timed $1 value
    local -n full=call_$5 reading=value_$5
    local from=$(( $3 > reading[$1] ? $3 : reading[$1] ))
    (( $4 < from + (full[$1] - from) / 2 )) ||
        fail "$1 stopped by $2 at $3 ms ended at $4 ms; in full it takes ${full[$1]} ms, its value ${reading[$1]} ms"
}

for name in encrypt decrypt; do
    stop=$(stop_at $name)
    if output=$(psql -d postgres -c "\\set VERBOSITY verbose" -c '\timing on' -c "SET statement_timeout = $stop" \
                     -c "${call[$name]}" 2>"$work/timeout.err"); then
        fail "$name was not stopped by the statement timeout: $output"
    fi
    grep -q "ERROR:  57014: canceling statement due to statement timeout" "$work/timeout.err" ||
        fail "$name: $(cat "$work/timeout.err")"
    stopped_soon $name "a statement timeout" $stop "$(statement_ms "$output")" server

    start=$(now_ms)
    PGAPPNAME=long_call psql -d postgres -c "${call[$name]}" >"$work/cancelled" 2>&1 &
    long_call=$!
    call_pid=
    for attempt in $(seq 200); do
        call_pid=$(psql -d postgres -c "SELECT pid FROM pg_stat_activity WHERE application_name = 'long_call' AND state = 'active'")
        [ -n "$call_pid" ] && break
        sleep 0.01
    done
    [ -n "$call_pid" ] || fail "$name to cancel did not start: $(cat "$work/cancelled")"
    wait_ms=$(( start + $(stop_at $name) - $(now_ms) ))
    (( wait_ms <= 0 )) || sleep "$(( wait_ms / 1000 )).$(printf %03d $(( wait_ms % 1000 )))"
    [ "$(psql -d postgres -c "SELECT pg_cancel_backend($call_pid)")" = t ] || fail "pg_cancel_backend($call_pid) failed"
    # Timed once the cancel is sent: starting psql to send it may take a
    # while on a busy machine, and the call cannot stop before it arrives.
    stopped=$(( $(now_ms) - start ))
    if wait "$long_call"; then fail "$name was not cancelled: $(cat "$work/cancelled")"; fi
    ended=$(( $(now_ms) - start ))
    grep -q "canceling statement due to user request" "$work/cancelled" || fail "$name cancelled: $(cat "$work/cancelled")"
    stopped_soon $name pg_cancel_backend $stopped $ended all
done

# One session: calls stopped, the memory the backend holds (its resident set,
# in kB), six more calls stopped, the memory again, and a normal call.
rss="SELECT substring(pg_read_file('/proc/self/status') from 'VmRSS:\s*(\d+)')"
stop_both="SET statement_timeout = $(stop_at encrypt); ${call[encrypt]};
           SET statement_timeout = $(stop_at decrypt); ${call[decrypt]}; RESET statement_timeout;"
session=$(psql -d postgres -v ON_ERROR_STOP=0 2>"$work/session.err" <<SQL
$stop_both
$rss;
$stop_both $stop_both $stop_both
$rss;
SELECT vantok_decrypt(vantok_encrypt('한국어', 37, 'CP949'), 37, 'CP949');
SQL
)
read -r -d '' rss_before rss_after answer <<<"$session" || true
[ "$answer" = 한국어 ] || fail "after stopped calls, the session gave: $session $(cat "$work/session.err")"
[ "$(grep -c "canceling statement due to statement timeout" "$work/session.err")" = 8 ] ||
    fail "not every call in the session was stopped: $(cat "$work/session.err")"
(( rss_after - rss_before < 50000 )) ||
    fail "the backend's memory grew from $rss_before kB to $rss_after kB over six stopped calls"

# One value of 256 MiB, made for each call in a session of its own: the
# result is written straight into the value the function returns, and a
# converted or deciphered text only a piece at a time, so the backend's peak
# memory (VmHWM, in kB) rises by the value and its result, a third longer at
# most, and by little else: less than 2.5 times the value. A copy of the
# result on the way, or a whole converted or deciphered text, would take it
# past 3.3 times; a Korean text converted whole, past 2.5. The cipher text
# to decrypt is written to a file in the server's folder first, and read
# from there in the call's session: read from a table, it would pass
# through the server's shared buffers, which count in the backend's memory.
data_directory=$(psql -d postgres -c "SHOW data_directory")
psql -d postgres -c "COPY (SELECT vantok_encrypt(repeat('a', 268435456), 37)) TO '$data_directory/big_cipher'"
hwm="SELECT substring(pg_read_file('/proc/self/status') from 'VmHWM:\s*(\d+)')"
value="generate_series(268435456, 268435456) AS n"
while IFS='|' read -r form call length; do
    peak=$(psql -d postgres <<SQL
$hwm;
$call;
$hwm;
SQL
)
    read -r -d '' hwm_before result_length hwm_after <<<"$peak" || true
    [ "$result_length" = "$length" ] || fail "$form of a value of 256 MiB gave $result_length bytes, not $length: $peak"
    (( (hwm_after - hwm_before) * 2 < 268435456 / 1024 * 5 )) ||
        fail "$form of a value of 256 MiB took the backend's peak memory from $hwm_before kB to $hwm_after kB"
done <<CALLS
encrypt|SELECT octet_length(vantok_encrypt(repeat('a', n), 37)) FROM $value|357913944
encrypt CP949, ASCII text|SELECT octet_length(vantok_encrypt(repeat('a', n), 37, 'CP949')) FROM $value|357913944
encrypt CP949, Korean text|SELECT octet_length(vantok_encrypt(repeat('한', n / 3), 37, 'CP949')) FROM $value|238609296
decrypt CP949|SELECT octet_length(vantok_decrypt(pg_read_file('big_cipher', 0, 357913944), 37, 'CP949'))|268435456
CALLS

echo "PostgreSQL: 20,000 rows as the library gives them, in parallel workers too; long calls cancelled promptly; a long value enciphered and deciphered without a copy"
