#!/usr/bin/env bash
# Measures a migration with the tool: a generated table of ROWS rows
# (default 1,000,000) of mixed Korean and English names and notes, exported
# as CSV with two enciphered columns, is decrypted column by column into a
# new CSV file. Prints rows per second for encrypting and for decrypting.
#
#   bench/csv_migration.sh VANTOK_BINARY [ROWS]
set -euo pipefail
vantok=$1
rows=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

python3 - "$rows" >"$work/plain.csv" <<'PY'
import random, sys
rows = int(sys.argv[1])
rng = random.Random(7)
family = ["김", "이", "박", "최", "정", "Kim", "Lee", "Park", "Smith", "O'Brien"]
given = ["민준", "서연", "하준", "지우", "John", "Mary", "Ana", "도윤, Jr."]
words = ["주문", "배송", "완료", "order", "shipped", "\"urgent\"", "call back", "서울시 강남구"]
print("id,name,note,amount")
for i in range(1, rows + 1):
    name = f"{rng.choice(family)} {rng.choice(given)}"
    note = " ".join(rng.choice(words) for _ in range(rng.randint(1, 6)))
    quoted = lambda s: '"' + s.replace('"', '""') + '"' if any(c in s for c in ',"\n') else s
    print(f"{i},{quoted(name)},{quoted(note)},{rng.randint(1, 99999)}")
PY

seconds() { local start=$EPOCHREALTIME; "$@"; awk "BEGIN { printf \"%.3f\", $EPOCHREALTIME - $start }"; }
per_second() { awk "BEGIN { printf \"%d\", $1 / $2 }"; }
encrypt=$(seconds "$vantok" encrypt -k 37 --csv --column name --column note -o "$work/export.csv" "$work/plain.csv")
decrypt=$(seconds "$vantok" decrypt -k 37 --csv --column name --column note -o "$work/migrated.csv" "$work/export.csv")
cmp -s "$work/plain.csv" "$work/migrated.csv" || { echo "the migrated table differs from the original" >&2; exit 1; }
echo "rows: $rows, CSV $(du -h "$work/export.csv" | cut -f1), two enciphered columns (CP949), byte-identical round trip"
echo "encrypt: $encrypt s, $(per_second "$rows" "$encrypt") rows/s"
echo "decrypt: $decrypt s, $(per_second "$rows" "$decrypt") rows/s"
