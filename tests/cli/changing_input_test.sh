#!/usr/bin/env bash
# An input file that another program cuts short or lengthens while vantok
# checks its encoding: the run stops with a message naming it, exit 1, and
# nothing written, to standard output or to -o's file, which it says is
# left as it was.
#   changing_input_test.sh VANTOK CUT_WHEN_READ_MODULE
set -uo pipefail
vantok=$1
cut_when_read=$2
source "$(dirname "$0")/checks.sh"

# More than the check reads at once, so that it reads again after the cut.
seq 1 400000 >"$work/lines"
{ echo id,name; seq 1 400000 | sed 's/.*/&,&/'; } >"$work/table.csv"
seq 1 400000 | tr '\n' '\0' >"$work/records"
mkdir "$work/out"
while IFS='|' read -r name size arguments file shown; do
    echo kept >"$work/out/target"
    cp "$work/$file" "$work/input"
    listing=$(ls -A "$work/out")
    (cd "$work/out" && env CUT_WHEN_READ="$work/input" CUT_WHEN_READ_SIZE="$size" \
        LD_PRELOAD="$cut_when_read" ASAN_OPTIONS=verify_asan_link_order=0 \
        bash -c "exec '$vantok' $arguments") >"$work/stdout" 2>"$work/errors"
    check "$name: exit 1" test $? = 1
    said="vantok: $shown changed while it was read"
    [[ $arguments = *"-o target"* ]] && said+=$'\nvantok: target is left as it was'
    check "$name: says so" test "$(cat "$work/errors")" = "$said"
    check "$name: nothing on standard output" test ! -s "$work/stdout"
    check "$name: -o's file left as it was" test "$(cat "$work/out/target")" = kept
    check "$name: no other file" test "$(ls -A "$work/out")" = "$listing"
done <<'CASES'
lines, cut short|100|encrypt -k 37 -e utf-8 -o target ../input|lines|../input
lines to standard output, cut short|100|encrypt -k 37 -e utf-8 ../input|lines|../input
--csv, cut short|100|encrypt -k 37 --csv --column name -e utf-8 -o target ../input|table.csv|../input
--null, cut short|100|encrypt -k 37 --null --charset cp949 -o target ../input|records|../input
standard input, cut short|100|encrypt -k 37 -e utf-8 -o target <../input|lines|standard input
cut to nothing|0|encrypt -k 37 -e utf-8 -o target ../input|lines|../input
lengthened|9000000|encrypt -k 37 -e utf-8 -o target ../input|lines|../input
CASES
report
