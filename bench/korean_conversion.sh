#!/usr/bin/env bash
# Times the tool's default charset conversion (a UTF-8 file, cipher texts in
# code page 949) on Korean text against coreutils' base64 and against the
# tool's own --charset raw, on the same data: a file of LINES lines (default
# 1,000,000) of mixed Korean and English, short like names and addresses,
# in UTF-8. Each command runs RUNS times (default 5), the commands taking
# turns, and the medians are shown with their ratios from the same run.
# Given a second binary (the tool before a change), its default conversion
# and --charset raw run in the same turns and are shown beside. Pin it to a core for steadier
# figures: taskset -c 1 bench/korean_conversion.sh build/bin/vantok
# The same lines in code page 949 with CR LF line ends, read with
# --encoding cp949, pass through unconverted, the cipher texts being in
# that code page too; they are timed against base64 and --charset raw on
# that file.
#
#   bench/korean_conversion.sh VANTOK_BINARY [BEFORE_BINARY] [LINES] [RUNS]
set -euo pipefail
vantok=$1
before=${2:-}
lines=${3:-1000000}
runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

python3 - "$lines" >"$work/plain.txt" <<'PY'
import random, sys
rng = random.Random(22)
surnames = "김이박최정강조윤장임한오서신권황안송류홍"
syllables = "민서준지현우수영진호성은혜경재동하윤아주연희석태"
cities = ["서울", "부산", "대구", "인천", "광주", "대전", "울산", "수원", "성남", "전주"]
districts = ["강남구", "종로구", "해운대구", "수성구", "남동구", "서구", "유성구", "팔달구"]
streets = ["테헤란로", "세종대로", "중앙로", "번영로", "해안로", "대학로"]
given = ["Minjun", "Seoyeon", "James", "Mary", "Jiho", "Emma", "David", "Sora"]
family = ["Kim", "Lee", "Park", "Choi", "Smith", "Jones", "Jung", "Kang"]
roads = ["Main St", "Oak Ave", "Gangnam-daero", "Sejong-ro", "Park Rd"]
def korean_name():
    return rng.choice(surnames) + "".join(rng.choices(syllables, k=rng.randint(1, 2)))
def line():
    kind = rng.randrange(6)
    if kind == 0:
        return korean_name()
    if kind == 1:
        return f"{rng.choice(cities)} {rng.choice(districts)} {rng.choice(streets)} {rng.randint(1, 999)}"
    if kind == 2:
        return f"{korean_name()} ({rng.choice(given)} {rng.choice(family)})"
    if kind == 3:
        return f"{rng.randint(1, 9999)} {rng.choice(roads)}, {rng.choice(cities)}"
    if kind == 4:
        return f"{rng.choice(given).lower()}.{rng.choice(family).lower()}{rng.randint(1, 99)}@example.com"
    return f"{korean_name()} {rng.choice(cities)}시 {rng.randint(100, 999)}-{rng.randint(1000, 9999)}"
out = sys.stdout
for _ in range(int(sys.argv[1])):
    out.write(line() + "\n")
PY
base64 -w 76 "$work/plain.txt" >"$work/plain.b64"
iconv -f UTF-8 -t CP949 "$work/plain.txt" | sed 's/$/\r/' >"$work/cp949.txt"
base64 -w 76 "$work/cp949.txt" >"$work/cp949.b64"
"$vantok" encrypt --key 37 --charset raw "$work/plain.txt" >"$work/cipher-raw.txt"
"$vantok" encrypt --key 37 "$work/plain.txt" >"$work/cipher.txt"
"$vantok" decrypt --key 37 --charset raw "$work/cipher-raw.txt" | cmp -s - "$work/plain.txt" ||
    { echo "decrypting the raw cipher texts does not give the file back" >&2; exit 1; }
"$vantok" decrypt --key 37 "$work/cipher.txt" | cmp -s - "$work/plain.txt" ||
    { echo "decrypting the code page 949 cipher texts does not give the file back" >&2; exit 1; }
"$vantok" encrypt --key 37 --charset raw "$work/cp949.txt" >"$work/cipher-cp949-raw.txt"
"$vantok" encrypt --key 37 --encoding cp949 "$work/cp949.txt" >"$work/cipher-cp949.txt"
"$vantok" decrypt --key 37 --encoding cp949 "$work/cipher-cp949.txt" | cmp -s - "$work/cp949.txt" ||
    { echo "decrypting the cipher texts of the code page 949 file does not give the file back" >&2; exit 1; }
if [ -n "$before" ]; then
    "$before" encrypt --key 37 "$work/plain.txt" | cmp -s - "$work/cipher.txt" ||
        { echo "the binary before enciphers the file differently" >&2; exit 1; }
fi

declare -A commands=(
    [base64]="base64 -w 76 $work/plain.txt"
    [base64_d]="base64 -d $work/plain.b64"
    [encrypt_raw]="$vantok encrypt --key 37 --charset raw $work/plain.txt"
    [decrypt_raw]="$vantok decrypt --key 37 --charset raw $work/cipher-raw.txt"
    [encrypt]="$vantok encrypt --key 37 $work/plain.txt"
    [decrypt]="$vantok decrypt --key 37 $work/cipher.txt"
    [cp949_base64]="base64 -w 76 $work/cp949.txt"
    [cp949_base64_d]="base64 -d $work/cp949.b64"
    [cp949_encrypt_raw]="$vantok encrypt --key 37 --charset raw $work/cp949.txt"
    [cp949_decrypt_raw]="$vantok decrypt --key 37 --charset raw $work/cipher-cp949-raw.txt"
    [cp949_encrypt]="$vantok encrypt --key 37 --encoding cp949 $work/cp949.txt"
    [cp949_decrypt]="$vantok decrypt --key 37 --encoding cp949 $work/cipher-cp949.txt"
)
order=(base64 base64_d encrypt_raw decrypt_raw encrypt decrypt
       cp949_base64 cp949_base64_d cp949_encrypt_raw cp949_decrypt_raw cp949_encrypt cp949_decrypt)
if [ -n "$before" ]; then
    commands[encrypt_before]="$before encrypt --key 37 $work/plain.txt"
    commands[decrypt_before]="$before decrypt --key 37 $work/cipher.txt"
    commands[cp949_encrypt_before]="$before encrypt --key 37 --encoding cp949 $work/cp949.txt"
    commands[cp949_decrypt_before]="$before decrypt --key 37 --encoding cp949 $work/cipher-cp949.txt"
    commands[encrypt_raw_before]="$before encrypt --key 37 --charset raw $work/plain.txt"
    commands[decrypt_raw_before]="$before decrypt --key 37 --charset raw $work/cipher-raw.txt"
    order+=(encrypt_before decrypt_before cp949_encrypt_before cp949_decrypt_before encrypt_raw_before
            decrypt_raw_before)
fi
source "$(dirname "$0")/turns.sh"
run_in_turns "$runs"

echo "lines: $lines, file $(stat -c %s "$work/plain.txt") bytes of UTF-8, cipher texts $(stat -c %s "$work/cipher.txt") bytes; medians of $runs runs"
row() {  # name, command shown, the base64 run and the raw run it is set against
    awk -v name="$2" -v t="${medians[$1]}" -v b="${medians[$3]}" -v r="${medians[$4]}" \
        'BEGIN { printf "| %-44s | %7.3f s | %5.2f× | %5.2f× |\n", name, t, t / b, t / r }'
}
echo "| command | time | × base64 | × raw |"
echo "|---|--:|--:|--:|"
row base64 "base64 -w 76" base64 encrypt_raw
row encrypt_raw "vantok encrypt --charset raw" base64 encrypt_raw
[ -z "$before" ] || row encrypt_raw_before "vantok encrypt --charset raw, before" base64 encrypt_raw
row encrypt "vantok encrypt (code page 949)" base64 encrypt_raw
[ -z "$before" ] || row encrypt_before "vantok encrypt (code page 949), before" base64 encrypt_raw
row base64_d "base64 -d" base64_d decrypt_raw
row decrypt_raw "vantok decrypt --charset raw" base64_d decrypt_raw
[ -z "$before" ] || row decrypt_raw_before "vantok decrypt --charset raw, before" base64_d decrypt_raw
row decrypt "vantok decrypt (code page 949)" base64_d decrypt_raw
[ -z "$before" ] || row decrypt_before "vantok decrypt (code page 949), before" base64_d decrypt_raw
echo "the lines in code page 949 with CR LF line ends, $(stat -c %s "$work/cp949.txt") bytes:"
echo "| command | time | × base64 | × raw |"
echo "|---|--:|--:|--:|"
row cp949_base64 "base64 -w 76" cp949_base64 cp949_encrypt_raw
row cp949_encrypt_raw "vantok encrypt --charset raw" cp949_base64 cp949_encrypt_raw
row cp949_encrypt "vantok encrypt --encoding cp949" cp949_base64 cp949_encrypt_raw
[ -z "$before" ] || row cp949_encrypt_before "vantok encrypt --encoding cp949, before" cp949_base64 cp949_encrypt_raw
row cp949_base64_d "base64 -d" cp949_base64_d cp949_decrypt_raw
row cp949_decrypt_raw "vantok decrypt --charset raw" cp949_base64_d cp949_decrypt_raw
row cp949_decrypt "vantok decrypt --encoding cp949" cp949_base64_d cp949_decrypt_raw
[ -z "$before" ] || row cp949_decrypt_before "vantok decrypt --encoding cp949, before" cp949_base64_d cp949_decrypt_raw
