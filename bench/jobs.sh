#!/usr/bin/env bash
# Times encrypt and decrypt on 1, 2 and all processors (--jobs): a file of
# LINES lines (default 1,000,000) of mixed Korean and English in UTF-8,
# converted with the default charset conversion (code page 949), and a CSV
# file of ROWS rows (default 300,000) in code page 949 with CR LF line ends
# and quoted fields, two of whose columns are enciphered (--encoding cp949).
# Each command runs RUNS times (default 5), the commands taking turns; shown
# are the medians and each one's ratio to --jobs 1 from the same run. The
# outputs of all counts are checked to be the same first.
#
#   bench/jobs.sh VANTOK_BINARY [LINES] [ROWS] [RUNS]
set -euo pipefail
vantok=$1
lines=${2:-1000000}
rows=${3:-300000}
runs=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
source "$(dirname "$0")/turns.sh"

python3 - "$lines" "$rows" "$work" <<'PY'
import csv, random, sys
lines, rows, work = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
rng = random.Random(53)
family = ["김", "이", "박", "최", "정", "Kim", "Lee", "Park", "Smith", "O'Brien"]
given = ["민준", "서연", "하준", "지우", "John", "Mary", "Ana", "도윤, Jr."]
words = ["주문", "배송", "완료", "order", "shipped", "\"urgent\"", "call back", "서울시 강남구"]
def name():
    return f"{rng.choice(family)} {rng.choice(given)}"
def note():
    return " ".join(rng.choice(words) for _ in range(rng.randint(1, 4)))
with open(f"{work}/korean.txt", "w", encoding="utf-8") as f:
    f.writelines(f"{name()} {note()}\n" for _ in range(lines))
with open(f"{work}/cp949.csv", "w", encoding="cp949", newline="") as f:
    out = csv.writer(f, lineterminator="\r\n")
    out.writerow(["번호", "이름", "메모", "금액"])
    out.writerows([i, name(), note(), rng.randint(1, 99999)] for i in range(1, rows + 1))
PY

all=$(nproc)
counts=(1 2)
[ "$all" -gt 2 ] && counts+=("$all")
"$vantok" encrypt -k 37 -q "$work/korean.txt" >"$work/korean.vantok"
declare -A commands
order=()
jobs_commands() {  # name, arguments
    local name=$1 jobs
    shift
    for jobs in "${counts[@]}"; do
        "$vantok" "$@" -q --jobs "$jobs" >"$work/out.$jobs"
        cmp -s "$work/out.1" "$work/out.$jobs" || { echo "$name: --jobs $jobs gives another output" >&2; exit 1; }
        commands[$name-$jobs]="$vantok $* -q --jobs $jobs"
        order+=("$name-$jobs")
    done
}
jobs_commands "encrypt lines" encrypt -k 37 "$work/korean.txt"
jobs_commands "decrypt lines" decrypt -k 37 "$work/korean.vantok"
jobs_commands "encrypt CSV (CP949)" encrypt -k 37 -e cp949 --csv -c 2,3 "$work/cp949.csv"
run_in_turns "$runs"

echo "lines: $lines, CSV rows: $rows, $runs runs each, medians in seconds; processors: $all"
echo "| command | --jobs | time | × --jobs 1 |"
echo "|---|--:|--:|--:|"
for name in "encrypt lines" "decrypt lines" "encrypt CSV (CP949)"; do
    for jobs in "${counts[@]}"; do
        printf '| %-20s | %3s | %7.3f s | %5.2f× |\n' "$name" "$jobs" "${medians[$name-$jobs]}" \
            "$(awk "BEGIN { print ${medians[$name-$jobs]} / ${medians[$name-1]} }")"
    done
done
