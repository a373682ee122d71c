#!/usr/bin/env bash
# The SQLite extension on one long value, which it deciphers and converts
# back a piece at a time: on a table of one row holding the cipher text of
# MIB (default 96) MiB of Korean and English text in CP949, the time of
#   SELECT length(vantok_decrypt(c, 37, 'CP949')) FROM t
# beside SQLite's own reading of the value, `SELECT length(c || '') FROM t`,
# taking turns RUNS times (default 7), pinned to processor
# VANTOK_BENCH_CPU (default 1); prints each one's median CPU time (user and
# system: on a shared machine, wall time is mostly the other programs') and
# its spread (fastest to slowest). Further build folders (the build before a change,
# say) take their turns in the same run. The file lies in /dev/shm when
# there is one. Not run by the tests.
#   bench/sqlite_long_value.sh BUILD_DIR [MIB] [RUNS] [BUILD_DIR...]
set -euo pipefail
builds=("$(cd "$1" && pwd)")
mib=${2:-96}
runs=${3:-7}
for other in "${@:4}"; do builds+=("$(cd "$other" && pwd)"); done
cpu=${VANTOK_BENCH_CPU:-1}

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT

# 17 bytes in CP949 a copy of the phrase.
phrase='한국어 글자 text '
sqlite3 -bail "$work/t.db" ".load ${builds[0]}/sqlite/vantok" "CREATE TABLE t(c TEXT);
    INSERT INTO t VALUES (replace(hex(zeroblob($mib * 1048576 / 17)), '00', '$phrase'));
    UPDATE t SET c = vantok_encrypt(c, 37, 'CP949');"

names=(read)
declare -A command=([read]="SELECT length(c || '') FROM t")
for b in "${!builds[@]}"; do
    names+=("decrypt$b")
    command[decrypt$b]=".load ${builds[$b]}/sqlite/vantok
SELECT length(vantok_decrypt(c, 37, 'CP949')) FROM t"
done
declare -A times
TIMEFORMAT='%3U %3S'
for ((run = 0; run < runs; ++run)); do
    for name in "${names[@]}"; do
        { time taskset -c "$cpu" sqlite3 -bail "$work/t.db" <<<"${command[$name]}" >"$work/out" 2>&3; } 3>&2 2>"$work/time"
        times[$name]+="$(awk '{ print $1 + $2 }' "$work/time") "
    done
done

echo "== one value of $mib MiB in CP949, $runs turns"
for name in "${names[@]}"; do
    read -r median low high < <(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }')
    label=${command[$name]##*$'\n'}
    [ "$name" = read ] || label="${builds[${name#decrypt}]}: $label"
    printf '  %-90.90s median %6.3f s CPU  (%.3f-%.3f)\n' "$label" "$median" "$low" "$high"
done
