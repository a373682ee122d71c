#!/usr/bin/env bash
# The installed SQLite extension through the real sqlite3 shell: loaded with
# .load, run on a table of 5,000 rows of Korean and English text, its cipher
# texts compared with the vantok tool's (which calls the library), migrated
# in place and back; then its errors and NULL.
#   sqlite_shell_test.sh SQLITE3 EXTENSION VANTOK
set -euo pipefail
sqlite3=$1
extension=$2   # without its .so, as people give it to .load
vantok=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/test.db
run() { "$sqlite3" -bail -batch "$db" ".load $extension" "$@"; }

run "CREATE TABLE customers(id INTEGER PRIMARY KEY, name TEXT);
     WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000)
     INSERT INTO customers
     SELECT i, substr('김이박최정강조윤장임', i % 10 + 1, 1 + i % 3) || ' customer ' || i
               || substr(' 서울 부산 text 한국어', 1, i % 17) FROM n;"
run "SELECT name FROM customers ORDER BY id" >"$work/names"
[ "$(wc -l <"$work/names")" -eq 5000 ]

check_same() {  # what, expected file, actual file
    if ! cmp -s "$2" "$3"; then
        echo "FAIL: $1 differ:" >&2
        diff "$2" "$3" | head -n 5 >&2
        exit 1
    fi
}

# Enciphered in code page 949, as the tool does by default, and as bytes.
"$vantok" encrypt --key 37 <"$work/names" >"$work/expected_cp949"
run "SELECT vantok_encrypt(name, 37, 'CP949') FROM customers ORDER BY id" >"$work/cp949"
check_same "cipher texts in CP949" "$work/expected_cp949" "$work/cp949"
"$vantok" encrypt --charset raw --key -7 <"$work/names" >"$work/expected_raw"
run "SELECT vantok_encrypt(name, -7) FROM customers ORDER BY id" >"$work/raw"
check_same "cipher texts of the bytes" "$work/expected_raw" "$work/raw"

# The migration and its way back, in place.
run "UPDATE customers SET name = vantok_encrypt(name, 37, 'CP949')"
run "SELECT name FROM customers ORDER BY id" >"$work/stored"
check_same "stored cipher texts" "$work/expected_cp949" "$work/stored"
run "UPDATE customers SET name = vantok_decrypt(name, 37, 'CP949')"
run "SELECT name FROM customers ORDER BY id" >"$work/back"
check_same "deciphered names" "$work/names" "$work/back"

# NULL in any argument gives NULL.
nulls=$(run "SELECT vantok_encrypt(NULL, 37) IS NULL, vantok_decrypt(NULL, 37) IS NULL,
                    vantok_encrypt('a', NULL) IS NULL, vantok_decrypt('x8RrtR5j', 37, NULL) IS NULL")
[ "$nulls" = "1|1|1|1" ] || { echo "FAIL: NULL arguments gave $nulls" >&2; exit 1; }

# Each failing call is an SQL error with its message.
failures=0
while IFS='|' read -r sql message; do
    if output=$(run "$sql" 2>&1); then
        echo "FAIL: $sql succeeded: $output" >&2
        failures=1
    elif [[ $output != *"$message"* ]]; then
        echo "FAIL: $sql: expected '$message', got: $output" >&2
        failures=1
    fi
done <<'CASES'
SELECT vantok_decrypt('x8RrtR5', 37)|Base64: Incorrect string format
SELECT vantok_decrypt('x8RrtR5j', 38, 'CP949')|the result's incomplete character bytes 9B at byte 6 cannot be converted from CP949 to UTF-8 (wrong key?)
SELECT vantok_decrypt('x8RrtR5j', 37)|the result is not valid UTF-8 (wrong key?)
SELECT vantok_encrypt('😀', 37, 'CP949')|character "😀" (bytes F0 9F 98 80) at byte 1 cannot be converted from UTF-8 to CP949
SELECT vantok_encrypt('a', 37, 'NO-SUCH-SET')|no conversion from character set
SELECT vantok_encrypt('a', 'abc')|the key must be an integer
SELECT vantok_encrypt('a', 4294967296)|is not a 32-bit integer
CASES
[ "$failures" -eq 0 ]
echo "sqlite3 shell: 5,000 rows enciphered, migrated and back; errors and NULL as expected"
