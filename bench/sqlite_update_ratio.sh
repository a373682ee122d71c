#!/usr/bin/env bash
# The SQLite extension's cost per row beside SQLite's own: on a generated
# table of ROWS (default 1,000,000) rows of mixed Korean and English text
# (as in database_migration.sh), the time of
#   UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')
#   UPDATE t SET c = vantok_encrypt(c, 37)          (the text's own bytes)
#   UPDATE t SET c = vantok_decrypt(c, 37, 'CP949') (on the enciphered table)
# as a ratio of `UPDATE t SET c = c || ''` on the same table, each on a fresh
# copy of it, taking turns RUNS times (default 5); prints each one's median,
# its spread (fastest to slowest) and the ratio of the medians. The copy is
# made before the clock starts. Not run by the tests.
#   bench/sqlite_update_ratio.sh BUILD_DIR [ROWS] [RUNS]
set -euo pipefail
build_dir=$(cd "$1" && pwd)
rows=${2:-1000000}
runs=${3:-5}
extension=$build_dir/sqlite/vantok

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

texts_sql="substr('김이박최정강조윤장임한오서신권황안송류홍', i % 20 + 1, 1) || ' customer ' || i
           || substr(' 서울특별시 강남구 테헤란로 street 한국어 text', 1, 3 + i % 23)"
sqlite3 -bail "$work/plain.db" "CREATE TABLE t(id INTEGER PRIMARY KEY, c TEXT);
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)
    INSERT INTO t SELECT i, $texts_sql FROM n;"
cp "$work/plain.db" "$work/cipher.db"
sqlite3 -bail "$work/cipher.db" ".load $extension" "UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"

order=(copy encrypt_cp949 encrypt_raw copy_cipher decrypt_cp949)
declare -A statement=(
    [copy]="UPDATE t SET c = c || ''"
    [encrypt_cp949]="UPDATE t SET c = vantok_encrypt(c, 37, 'CP949')"
    [encrypt_raw]="UPDATE t SET c = vantok_encrypt(c, 37)"
    [copy_cipher]="UPDATE t SET c = c || ''"
    [decrypt_cp949]="UPDATE t SET c = vantok_decrypt(c, 37, 'CP949')"
)
declare -A source=([copy]=plain [encrypt_cp949]=plain [encrypt_raw]=plain [copy_cipher]=cipher [decrypt_cp949]=cipher)
declare -A times
for ((run = 0; run < runs; ++run)); do
    for name in "${order[@]}"; do
        cp "$work/${source[$name]}.db" "$work/run.db"
        start=$EPOCHREALTIME
        sqlite3 -bail "$work/run.db" ".load $extension" "${statement[$name]}"
        times[$name]+="$(awk "BEGIN { print $EPOCHREALTIME - $start }") "
    done
done

declare -A median
for name in "${order[@]}"; do
    read -r median[$name] low high < <(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g |
        awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)], v[1], v[NR] }')
    printf '%-50s median %6.3f s  (%.3f-%.3f)\n' "${statement[$name]}" "${median[$name]}" "$low" "$high"
done
ratio() { awk -v a="$2" -v b="$3" -v label="$1" 'BEGIN { printf "%-50s %5.2fx\n", label, a / b }'; }
echo "== ratios of the medians ($rows rows, $runs turns)"
ratio "encrypt CP949 / c || ''" "${median[encrypt_cp949]}" "${median[copy]}"
ratio "encrypt raw / c || ''" "${median[encrypt_raw]}" "${median[copy]}"
ratio "decrypt CP949 / c || '' (on the cipher texts)" "${median[decrypt_cp949]}" "${median[copy_cipher]}"
echo "(as of: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2-))"
