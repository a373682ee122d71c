#!/usr/bin/env bash
# Lines and zero-terminated records are encrypted many at a time, each
# result written in its place between the line ends; every result must be
# what its record gives alone. --text texts are converted one at a time,
# and CSV fields in batches gathered by other code: a file of lines with no
# comma or quote, read as CSV with one column, gives the same results, and
# the records given as texts give each one's result alone. The lines span many reads and batches: short and long ones, around
# the lanes' limit and past one read, empty ones, CR LF ends, lines that fail
# (a zero byte, a character code page 949 lacks) and a last line without
# its line break; read from a file and from a pipe.
#   line_batches_test.sh VANTOK
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"

# Lines for --charset raw, where those holding a zero byte fail, and for
# code page 949, where those holding a character it lacks fail (its input
# must be valid text, so no zero byte); records for --null, some holding a
# line break.
python3 - "$work" <<'PY'
import random, sys
rng = random.Random(23)
alphabet = "abcXYZ 019-.@한국어서울김"
raw, cp949, records = [], [], []
for n in range(20000):
    kind = rng.randrange(20)
    length = 100000 if n == 7000 else rng.randint(240, 270) if kind == 0 else 0 if kind == 1 else rng.randint(1, 40)
    text = "".join(rng.choices(alphabet, k=length))
    if n < 5000:
        records.append(text.replace("@", "\n").encode())
    if kind == 2:
        text = text[: len(text) // 2] + "😀" + text[len(text) // 2 :]
    line = text.encode()
    end = b"\r\n" if kind == 4 else b"\n"
    cp949.append(line + end)
    if kind == 3:
        at = rng.randint(0, len(line))
        line = line[:at] + b"\0" + line[at:]
    raw.append(line + end)
# The last line without its line break.
for lines, name in ((raw, "raw"), (cp949, "cp949")):
    lines[-1] = lines[-1].rstrip(b"\r\n")
    open(sys.argv[1] + "/lines." + name, "wb").write(b"".join(lines))
open(sys.argv[1] + "/records", "wb").write(b"\0".join(records) + b"\0")
PY

for charset in raw cp949; do
    for source in file pipe; do
        label="--charset $charset, from a $source"
        if [ "$source" = file ]; then run() { "$vantok" encrypt -k 37 --charset "$charset" "$@" "$work/lines.$charset"; }
        else run() { cat "$work/lines.$charset" | "$vantok" encrypt -k 37 --charset "$charset" "$@"; }
        fi
        run --keep-failed >"$work/kept" 2>"$work/errors"
        check "$label: exit 1" test $? = 1
        run --csv --no-header --column 1 >"$work/alone" 2>"$work/csv-errors"
        # A result line each, the last one ended too, where CSV keeps the
        # record's own end.
        check "$label: each line's result as alone" cmp -s "$work/kept" <(cat "$work/alone"; echo)
        check "$label: the same lines fail, in order" \
            diff <(grep -o 'line [0-9]*' "$work/errors") <(grep -o 'record [0-9]*' "$work/csv-errors" | sed 's/record/line/')
        check "$label: some lines fail" grep -q . "$work/errors"
        run >"$work/out" 2>/dev/null
        # The failure marker in place of each failed line of the
        # --keep-failed output, its CR kept.
        python3 - "$work" >"$work/marked" <<'PY'
import re, sys
work = sys.argv[1]
failed = {int(n) for n in re.findall(rb"line (\d+):", open(work + "/errors", "rb").read())}
lines = open(work + "/kept", "rb").read().split(b"\n")
for number, line in enumerate(lines, 1):
    if number in failed:
        line = b"\0\r" if line.endswith(b"\r") else b"\0"
    sys.stdout.buffer.write(line + (b"\n" if number < len(lines) else b""))
PY
        check "$label: the failure marker in each failed line's place" cmp -s "$work/out" "$work/marked"
    done
done

# Zero-terminated records, some holding line breaks, against the same
# records given as texts.
mapfile -d '' records <"$work/records"
texts=()
for record in "${records[@]}"; do texts+=(-t "$record"); done
"$vantok" encrypt -k 37 -z "$work/records" >"$work/out"
check "--null: exit 0" test $? = 0
"$vantok" encrypt -k 37 -z "${texts[@]}" >"$work/alone"
check "--null: each record's result as alone" cmp -s "$work/out" "$work/alone"

# A zero byte, and in a text a line break, fail the line wherever they
# stand: at each place of texts of 1 to 40 bytes.
python3 - >"$work/zeros" <<'PY'
import sys
for length in range(1, 41):
    for at in range(length):
        sys.stdout.buffer.write(b"x" * at + b"\0" + b"y" * (length - at - 1) + b"\n")
PY
"$vantok" encrypt -k 37 --charset raw "$work/zeros" >"$work/out" 2>"$work/errors"
check "a zero byte anywhere: every line fails" test "$(grep -c 'zero byte' "$work/errors")" = 820
check "a zero byte anywhere: every line the failure marker" test "$(tr -d '\0\n' <"$work/out" | wc -c)" = 0
texts=()
for ((length = 1; length <= 40; ++length)); do
    for ((at = 0; at < length; ++at)); do texts+=(-t "$(printf "%${at}s" '')"$'\n'"$(printf "%$((length - at - 1))s" '')"); done
done
"$vantok" encrypt -k 37 "${texts[@]}" >"$work/out" 2>"$work/errors"
check "a line break anywhere in a text: every text fails" test "$(grep -c 'line break' "$work/errors")" = 820

# The reader finds line ends, zero bytes and CRs 64 bytes at a time over
# each read, and only the lines holding such a byte are checked again: LF,
# CR LF and CR CR LF line ends, zero bytes and CRs inside lines, at every
# place around those blocks and around the ends of 64 KiB reads (a CR LF
# split by one), from a file, through cat, and from a pipe written in small
# pieces. Each line's result must be the one its text gives alone, and the
# lines that must fail, and only those, give the marker.
python3 - "$work" <<'PY'
import random, sys
rng = random.Random(30)
work = sys.argv[1]
lines, texts = [], set()
size = 0
while size < 3 * 65536:
    kind = rng.randrange(6)
    text = "y" * rng.randint(0, 40)
    if kind == 4:
        # Not at the end, where it would be part of a CR LF line end.
        at = rng.randint(0, len(text))
        text = text[:at] + "\r" + text[at:] + "y"
    # A CR LF line end whose CR is the last byte of the first two reads.
    for read_end in (65536, 2 * 65536):
        if size < read_end - 1 <= size + len(text) + 2:
            text, kind = "y" * (read_end - 1 - size), 1
    end = {1: "\r\n", 2: "\r\r\n"}.get(kind, "\n")
    line = text.encode()
    if kind == 3:
        at = rng.randint(0, len(line))
        line = line[:at] + b"\0" + line[at:]
    elif kind != 2:
        texts.add(text)
    lines.append((line, end.encode(), kind))
    size += len(line) + len(end)
texts = sorted(texts)
open(work + "/edges", "wb").write(b"".join(line + end for line, end, _ in lines))
open(work + "/edge-texts", "wb").write(b"\0".join(t.encode() for t in texts) + b"\0")
open(work + "/edge-lines", "w").write("".join(f"{kind}\n" for _, _, kind in lines))
PY
mapfile -d '' edge_texts <"$work/edge-texts"
texts=()
for text in "${edge_texts[@]}"; do texts+=(-t "$text"); done
"$vantok" encrypt -k 37 --charset raw "${texts[@]}" >"$work/edge-results"
python3 - "$work" >"$work/edge-expected" <<'PY'
import sys
work = sys.argv[1]
texts = open(work + "/edge-texts", "rb").read().split(b"\0")[:-1]
results = dict(zip(texts, open(work + "/edge-results", "rb").read().split(b"\n")))
data = open(work + "/edges", "rb").read()
kinds = [int(k) for k in open(work + "/edge-lines").read().split()]
for line, kind in zip(data.split(b"\n"), kinds):
    # Kind 3 holds a zero byte, kind 2 ends in CR CR LF: both fail.
    crlf = line.endswith(b"\r")
    text = line[:-1] if crlf else line
    sys.stdout.buffer.write((b"\0" if kind in (2, 3) else results[text]) + (b"\r\n" if crlf else b"\n"))
PY
failing=$(grep -c '^[23]$' "$work/edge-lines")
pieces() {  # writes standard input to standard output in pieces of 1 to 100 bytes
    python3 -c '
import os, random, sys
rng = random.Random(31)
data = sys.stdin.buffer.read()
at = 0
while at < len(data):
    n = rng.randint(1, 100)
    os.write(1, data[at:at + n])
    at += n'
}
for source in file cat pieces; do
    case $source in
    file) "$vantok" encrypt -k 37 --charset raw "$work/edges" >"$work/out" 2>"$work/errors" ;;
    cat) cat "$work/edges" | "$vantok" encrypt -k 37 --charset raw >"$work/out" 2>"$work/errors" ;;
    pieces) pieces <"$work/edges" | "$vantok" encrypt -k 37 --charset raw >"$work/out" 2>"$work/errors" ;;
    esac
    check "line ends and refused bytes around blocks and reads, $source: each line's result as alone" \
        cmp -s "$work/out" "$work/edge-expected"
    check "line ends and refused bytes around blocks and reads, $source: the failing lines reported" \
        test "$(grep -c 'zero byte\|ends with a carriage return' "$work/errors")" = "$failing"
done

report
