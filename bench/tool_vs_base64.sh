#!/usr/bin/env bash
# Times the tool against coreutils' base64 on the same data: a file of LINES
# lines (default 1,000,000) of printable ASCII, 1 to 77 characters each,
# about 40 MB. Encrypting the file is set against `base64 -w 76` on it,
# decrypting its cipher texts against `base64 -d` on the same amount of
# Base64 (the file's own Base64); both with --charset raw and with the
# default charset conversion (code page 949). Each command runs RUNS times
# (default 5), the commands taking turns, and the medians are shown with
# their ratios to base64 from the same run. Then the same on mixed Korean
# and English lines, the users' own kind of data (bench/korean_conversion.sh).
# Given a second binary (the tool before a change), its --charset raw runs
# and default conversion take the same turns and are shown beside. Pin it
# to a core for steadier figures:
# taskset -c 1 bench/tool_vs_base64.sh build/bin/vantok
#
#   bench/tool_vs_base64.sh VANTOK_BINARY [LINES] [RUNS] [BEFORE_BINARY]
set -euo pipefail
vantok=$1
lines=${2:-1000000}
runs=${3:-5}
before=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

python3 - "$lines" >"$work/plain.txt" <<'PY'
import random, string, sys
rng = random.Random(12)
printable = string.ascii_letters + string.digits + string.punctuation + " "
out = sys.stdout
for _ in range(int(sys.argv[1])):
    out.write("".join(rng.choices(printable, k=rng.randint(1, 77))) + "\n")
PY
base64 -w 76 "$work/plain.txt" >"$work/plain.b64"
"$vantok" encrypt --key 37 --charset raw "$work/plain.txt" >"$work/cipher.txt"
"$vantok" decrypt --key 37 --charset raw "$work/cipher.txt" | cmp -s - "$work/plain.txt" ||
    { echo "decrypting the cipher texts does not give the file back" >&2; exit 1; }
"$vantok" encrypt --key 37 "$work/plain.txt" | cmp -s - "$work/cipher.txt" ||
    { echo "ASCII enciphers differently through code page 949" >&2; exit 1; }

declare -A commands=(
    [base64]="base64 -w 76 $work/plain.txt"
    [base64_d]="base64 -d $work/plain.b64"
    [encrypt_raw]="$vantok encrypt --key 37 --charset raw $work/plain.txt"
    [decrypt_raw]="$vantok decrypt --key 37 --charset raw $work/cipher.txt"
    [encrypt_cp949]="$vantok encrypt --key 37 $work/plain.txt"
    [decrypt_cp949]="$vantok decrypt --key 37 $work/cipher.txt"
)
order=(base64 base64_d encrypt_raw decrypt_raw encrypt_cp949 decrypt_cp949)
if [ -n "$before" ]; then
    commands[encrypt_raw_before]="$before encrypt --key 37 --charset raw $work/plain.txt"
    commands[decrypt_raw_before]="$before decrypt --key 37 --charset raw $work/cipher.txt"
    order+=(encrypt_raw_before decrypt_raw_before)
fi
source "$(dirname "$0")/turns.sh"
run_in_turns "$runs"

echo "lines: $lines, file $(stat -c %s "$work/plain.txt") bytes, its Base64 $(stat -c %s "$work/plain.b64") bytes, cipher texts $(stat -c %s "$work/cipher.txt") bytes; medians of $runs runs"
row() {  # name, command shown, the base64 run it is set against
    awk -v name="$2" -v t="${medians[$1]}" -v b="${medians[$3]}" \
        'BEGIN { printf "| %-40s | %7.3f s | %5.2f× |\n", name, t, t / b }'
}
echo "| command | time | × base64 |"
echo "|---|--:|--:|"
row base64 "base64 -w 76" base64
row encrypt_raw "vantok encrypt --charset raw" base64
[ -z "$before" ] || row encrypt_raw_before "vantok encrypt --charset raw, before" base64
row encrypt_cp949 "vantok encrypt (code page 949)" base64
row base64_d "base64 -d" base64_d
row decrypt_raw "vantok decrypt --charset raw" base64_d
[ -z "$before" ] || row decrypt_raw_before "vantok decrypt --charset raw, before" base64_d
row decrypt_cp949 "vantok decrypt (code page 949)" base64_d

# The users' own data beside it: short lines of mixed Korean and English, in
# UTF-8 and in code page 949 with CR LF line ends.
echo
echo "Mixed Korean and English:"
"$(dirname "$0")/korean_conversion.sh" "$vantok" "$before" "$lines" "$runs"
