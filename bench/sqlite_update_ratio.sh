#!/usr/bin/env bash
# The SQLite extension's cost per row beside SQLite's own: on a generated
# table of ROWS (default 1,000,000) rows of mixed Korean and English text
# (as in database_migration.sh), the time of
#   UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')
#   UPDATE t SET c = vantok_encrypt(c, 37)          (the text's own bytes)
#   UPDATE t SET c = vantok_decrypt(c, 37, 'CP949') (on the enciphered table)
# as a ratio of `UPDATE t SET c = c || ''` on the same table, and of an
# UPDATE that writes values as long as the raw form's cipher texts (SQLite's
# own cost of storing values a third longer, which no function can save),
# or as long as the CP949 ones (about as long as the UTF-8 texts, Korean
# being 2 bytes a character there and 3 in UTF-8): what the CP949 UPDATE
# takes beyond that is the functions' own (less the cost of that UPDATE's
# own expression, some 50 ns a row), printed in ns a row too. Each call's
# cost alone shows in a scan that stores nothing: SELECT count(...) of the
# function beside count(c || ''). Each runs on a fresh copy of the table, taking turns RUNS times (default 5);
# prints each one's median, its spread (fastest to slowest) and the ratios
# of the medians, in wall time and in CPU time (user and system): on a
# shared machine the wall time is mostly the other programs', and wants
# several times the turns for the same spread. Further build folders
# (another version, say) take their turns in the same run. The copy is made before the clock
# starts. The files lie in /dev/shm when there is one: on a disk, the
# journal's fsyncs of the grown table would be most of what is timed, and
# they are the disk's time, not the functions'. Not run by the tests.
#   bench/sqlite_update_ratio.sh BUILD_DIR [ROWS] [RUNS] [BUILD_DIR...]
set -euo pipefail
builds=("$(cd "$1" && pwd)")
rows=${2:-1000000}
runs=${3:-5}
for other in "${@:4}"; do builds+=("$(cd "$other" && pwd)"); done

work=$(mktemp -d -p "$([ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
trap 'rm -rf "$work"' EXIT

texts_sql="substr('김이박최정강조윤장임한오서신권황안송류홍', i % 20 + 1, 1) || ' customer ' || i
           || substr(' 서울특별시 강남구 테헤란로 street 한국어 text', 1, 3 + i % 23)"
# k: how many bytes the raw form's cipher text adds to the text, for the
# UPDATE that writes as much without a function.
sqlite3 -bail "$work/plain.db" "CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT, k INTEGER);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
    INSERT INTO t(id, c) SELECT i, $texts_sql FROM n;
    UPDATE t SET k = (length(CAST(c AS BLOB)) + 2) / 3 * 4 - length(CAST(c AS BLOB));"
cp "$work/plain.db" "$work/cipher.db"
sqlite3 -bail "$work/cipher.db" ".load ${builds[0]}/sqlite/vantok" "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
# The same table with k the bytes each CP949 cipher text adds to its text,
# all of them more than it takes away on these texts.
cp "$work/plain.db" "$work/plain_cp949.db"
sqlite3 -bail "$work/plain_cp949.db" "ATTACH '$work/cipher.db' AS enciphered;
    UPDATE t SET k = (SELECT length(e.c) FROM enciphered.t e WHERE e.id = t.id) - length(CAST(c AS BLOB));"
if [ "$(sqlite3 "$work/plain_cp949.db" "SELECT min(k) >= 0 FROM t")" != 1 ]; then
    echo "a CP949 cipher text is shorter than its text: the same-length UPDATE cannot write it" >&2
    exit 1
fi

steps=(copy same_size same_size_cp949 encrypt_cp949 encrypt_raw copy_cipher decrypt_cp949 scan_copy scan_encrypt_cp949
       scan_copy_cipher scan_decrypt_cp949)
declare -A statement=(
    [copy]="UPDATE t SET c = c || ''"
    [same_size]="UPDATE t SET c = CAST(c AS BLOB) || zeroblob(k)"
    [same_size_cp949]="UPDATE t SET c = CAST(c AS BLOB) || zeroblob(k)"
    [encrypt_cp949]="UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
    [encrypt_raw]="UPDATE t SET c = vantok_encrypt(c, 37)"
    [copy_cipher]="UPDATE t SET c = c || ''"
    [decrypt_cp949]="UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')"
    [scan_copy]="SELECT count(c || '') FROM t"
    [scan_encrypt_cp949]="SELECT count(vantok_encrypt(c, 37, 'CP949')) FROM t"
    [scan_copy_cipher]="SELECT count(c || '') FROM t"
    [scan_decrypt_cp949]="SELECT count(vantok_decrypt(c, 37, 'CP949')) FROM t"
)
declare -A source=([copy]=plain [same_size]=plain [same_size_cp949]=plain_cp949 [encrypt_cp949]=plain
                   [encrypt_raw]=plain [copy_cipher]=cipher [decrypt_cp949]=cipher [scan_copy]=plain
                   [scan_encrypt_cp949]=plain [scan_copy_cipher]=cipher [scan_decrypt_cp949]=cipher)
declare -A label=([same_size_cp949]="${statement[same_size_cp949]} (CP949's k)")
declare -A times cpu_times
TIMEFORMAT='%3U %3S'
for ((run = 0; run < runs; ++run)); do
    for b in "${!builds[@]}"; do
        for step in "${steps[@]}"; do
            cp "$work/${source[$step]}.db" "$work/run.db"
            start=$EPOCHREALTIME
            { time sqlite3 -bail "$work/run.db" ".load ${builds[$b]}/sqlite/vantok" \
                "${statement[$step]}" >/dev/null 2>&3; } 3>&2 2>"$work/time"
            times[$b.$step]+="$(awk "BEGIN { print $EPOCHREALTIME - $start }") "
            cpu_times[$b.$step]+="$(awk '{ print $1 + $2 }' "$work/time") "
        done
    done
done

declare -A median cpu_median
# The median, fastest and slowest of the times given.
stats() { tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }'; }
ratio() {
    awk -v a="$2" -v b="$3" -v c="$4" -v d="$5" -v label="$1" \
        'BEGIN { printf "  %-52s %5.2fx   CPU %5.2fx\n", label, a / b, c / d }'
}
both() { ratio "$1" "${median[$b.$2]}" "${median[$b.$3]}" "${cpu_median[$b.$2]}" "${cpu_median[$b.$3]}"; }
# The difference of two steps' medians a row.
per_row() {
    awk -v a="${median[$b.$2]}" -v b="${median[$b.$3]}" -v c="${cpu_median[$b.$2]}" -v d="${cpu_median[$b.$3]}" \
        -v rows="$rows" -v label="$1" \
        'BEGIN { printf "  %-52s %5.0f ns   CPU %5.0f ns\n", label, (a - b) * 1e9 / rows, (c - d) * 1e9 / rows }'
}
for b in "${!builds[@]}"; do
    echo "== ${builds[$b]} ($rows rows, $runs turns; wall time, then CPU time)"
    for step in "${steps[@]}"; do
        read -r "median[$b.$step]" low high < <(stats "${times[$b.$step]}")
        read -r "cpu_median[$b.$step]" cpu_low cpu_high < <(stats "${cpu_times[$b.$step]}")
        printf '  %-60.60s median %6.3f s  (%.3f-%.3f)   CPU %6.3f s  (%.3f-%.3f)\n' "${label[$step]:-${statement[$step]}}" \
            "${median[$b.$step]}" "$low" "$high" "${cpu_median[$b.$step]}" "$cpu_low" "$cpu_high"
    done
    both "encrypt CP949 / c || ''" encrypt_cp949 copy
    both "encrypt raw / c || ''" encrypt_raw copy
    both "encrypt raw / as long a value without a function" encrypt_raw same_size
    both "encrypt CP949 / as long a value without a function" encrypt_cp949 same_size_cp949
    both "decrypt CP949 / c || '' (on the cipher texts)" decrypt_cp949 copy_cipher
    per_row "encrypt CP949 beyond that, a row" encrypt_cp949 same_size_cp949
    per_row "a call of vantok_encrypt(c, 37, 'CP949'), in a scan" scan_encrypt_cp949 scan_copy
    per_row "a call of vantok_decrypt(c, 37, 'CP949'), in a scan" scan_decrypt_cp949 scan_copy_cipher
done
echo "(as of: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-))"
