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
# each on a fresh copy of the table, taking turns RUNS times (default 5);
# prints each one's median, its spread (fastest to slowest) and the ratios
# of the medians. Further build folders (another version, say) take their
# turns in the same run. The copy is made before the clock starts. The
# files lie in /dev/shm when there is one: on a disk, the journal's fsyncs
# of the grown table would be most of what is timed, and they are the
# disk's time, not the functions'. Not run by the tests.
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

steps=(copy same_size encrypt_cp949 encrypt_raw copy_cipher decrypt_cp949)
declare -A statement=(
    [copy]="UPDATE t SET c = c || ''"
    [same_size]="UPDATE t SET c = CAST(c AS BLOB) || zeroblob(k)"
    [encrypt_cp949]="UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
    [encrypt_raw]="UPDATE t SET c = vantok_encrypt(c, 37)"
    [copy_cipher]="UPDATE t SET c = c || ''"
    [decrypt_cp949]="UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')"
)
declare -A source=([copy]=plain [same_size]=plain [encrypt_cp949]=plain [encrypt_raw]=plain [copy_cipher]=cipher
                   [decrypt_cp949]=cipher)
declare -A times
for ((run = 0; run < runs; ++run)); do
    for b in "${!builds[@]}"; do
        for step in "${steps[@]}"; do
            cp "$work/${source[$step]}.db" "$work/run.db"
            start=$EPOCHREALTIME
            sqlite3 -bail "$work/run.db" ".load ${builds[$b]}/sqlite/vantok" "${statement[$step]}"
            times[$b.$step]+="$(awk "BEGIN { print $EPOCHREALTIME - $start }") "
        done
    done
done

declare -A median
ratio() { awk -v a="$2" -v b="$3" -v label="$1" 'BEGIN { printf "  %-52s %5.2fx\n", label, a / b }'; }
for b in "${!builds[@]}"; do
    echo "== ${builds[$b]} ($rows rows, $runs turns)"
    for step in "${steps[@]}"; do
        read -r "median[$b.$step]" low high < <(tr ' ' '\n' <<<"${times[$b.$step]}" | grep . | sort -g |
            awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }')
        printf '  %-50.50s median %6.3f s  (%.3f-%.3f)\n' "${statement[$step]}" "${median[$b.$step]}" "$low" "$high"
    done
    ratio "encrypt CP949 / c || ''" "${median[$b.encrypt_cp949]}" "${median[$b.copy]}"
    ratio "encrypt raw / c || ''" "${median[$b.encrypt_raw]}" "${median[$b.copy]}"
    ratio "encrypt raw / as long a value without a function" "${median[$b.encrypt_raw]}" "${median[$b.same_size]}"
    ratio "decrypt CP949 / c || '' (on the cipher texts)" "${median[$b.decrypt_cp949]}" "${median[$b.copy_cipher]}"
done
echo "(as of: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-))"
