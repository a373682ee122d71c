#!/usr/bin/env bash
# Times the tool's CSV mode against its line mode on the same texts: CSV
# files of ROWS rows (default 300,000) with two enciphered columns, and the
# values of those two columns as a file of lines, one value a line, which
# line mode enciphers. Three kinds of file: ASCII names and e-mail
# addresses, mixed Korean and English names and notes (UTF-8), and the same
# in code page 949 with CR LF line ends, read with --encoding cp949. Each
# command runs RUNS times (default 5), the commands taking turns; shown are
# each one's median wall time, its spread (least to most) and the ratio of
# CSV to line mode from the same run. Given a second binary (the tool
# before a change), its CSV runs take the same turns and are shown beside.
# Pin it to a core for steadier figures:
# taskset -c 1 bench/csv_vs_lines.sh build/bin/vantok
#
#   bench/csv_vs_lines.sh VANTOK_BINARY [ROWS] [RUNS] [BEFORE_BINARY]
set -euo pipefail
vantok=$1
rows=${2:-300000}
runs=${3:-5}
before=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
source "$(dirname "$0")/turns.sh"

python3 - "$rows" "$work" <<'PY'
import csv, random, sys
rows, work = int(sys.argv[1]), sys.argv[2]
rng = random.Random(35)
letters = "abcdefghijklmnopqrstuvwxyz"
family = ["김", "이", "박", "최", "정", "Kim", "Lee", "Park", "Smith", "O'Brien"]
given = ["민준", "서연", "하준", "지우", "John", "Mary", "Ana", "도윤, Jr."]
words = ["주문", "배송", "완료", "order", "shipped", "\"urgent\"", "call back", "서울시 강남구"]
def ascii_row(i):
    name = "".join(rng.choice(letters) for _ in range(rng.randint(4, 12)))
    return [str(i), name.title(), name + "@" + rng.choice(["example.com", "mail.net"]), str(rng.randint(1, 99999))]
def korean_row(i):
    note = " ".join(rng.choice(words) for _ in range(rng.randint(1, 4)))
    return [str(i), f"{rng.choice(family)} {rng.choice(given)}", note, str(rng.randint(1, 99999))]
kinds = (("ascii", ["id", "name", "email", "amount"], ascii_row, "utf-8", "\n"),
         ("korean", ["번호", "이름", "메모", "금액"], korean_row, "utf-8", "\n"),
         ("cp949", ["번호", "이름", "메모", "금액"], korean_row, "cp949", "\r\n"))
for name, header, row, encoding, end in kinds:
    table = [row(i) for i in range(1, rows + 1)]
    with open(f"{work}/{name}.csv", "w", encoding=encoding, newline="") as f:
        out = csv.writer(f, lineterminator=end)
        out.writerow(header)
        out.writerows(table)
    with open(f"{work}/{name}.txt", "w", encoding=encoding, newline="") as f:
        f.write("".join(r[1] + end + r[2] + end for r in table))
PY

declare -A commands options=([ascii]="" [korean]="" [cp949]="-e cp949")
order=()
for kind in ascii korean cp949; do
    csv="encrypt -k 37 ${options[$kind]} --csv -c 2,3 $work/$kind.csv"
    lines="encrypt -k 37 ${options[$kind]} $work/$kind.txt"
    # Both modes encipher the same texts.
    cmp -s <("$vantok" $lines) <("$vantok" $csv | tail -n +2 | python3 -c '
import csv, sys
for r in csv.reader(sys.stdin): sys.stdout.write(r[1] + "\n" + r[2] + "\n")' | sed 's/$/'"$([ "$kind" = cp949 ] && printf '\r')"'/') ||
        { echo "$kind: CSV mode and line mode encipher the values differently" >&2; exit 1; }
    commands[$kind-csv]="$vantok $csv"
    commands[$kind-lines]="$vantok $lines"
    order+=("$kind-csv" "$kind-lines")
    if [ -n "$before" ]; then
        commands[$kind-before]="$before $csv"
        order+=("$kind-before")
    fi
done
run_in_turns "$runs"

# A command's median and, in brackets, its least and most time.
timed() {
    tr ' ' '\n' <<<"${times[$1]}" | grep . | sort -g |
        awk -v m="${medians[$1]}" 'NR == 1 { a = $1 } { b = $1 } END { printf "%.3f (%.3f-%.3f)", m, a, b }'
}
echo "rows: $rows, two enciphered columns, $runs runs each, medians in seconds (least-most)"
for kind in ascii korean cp949; do
    line="$kind: CSV $(timed "$kind-csv"), lines $(timed "$kind-lines")"
    line+=", CSV/lines $(awk "BEGIN { printf \"%.2f\", ${medians[$kind-csv]} / ${medians[$kind-lines]} }")"
    if [ -n "$before" ]; then
        line+="; before: CSV $(timed "$kind-before")"
        line+=", CSV/lines $(awk "BEGIN { printf \"%.2f\", ${medians[$kind-before]} / ${medians[$kind-lines]} }")"
    fi
    echo "$line"
done
