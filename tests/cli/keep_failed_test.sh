#!/usr/bin/env bash
# --keep-failed: a line or zero-terminated record that fails is written as
# it was read, not as the failure marker; with -o a failure still leaves
# the file as it was.
#   keep_failed_test.sh VANTOK
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"

# Each case: input, arguments, exit status, output.
while IFS='|' read -r label input arguments status output; do
    printf "$input" | "$vantok" $arguments >"$work/out" 2>"$work/errors"
    check "$label: exit $status" test "${PIPESTATUS[1]}" = "$status"
    check "$label: output" cmp -s "$work/out" <(printf "$output")
done <<'CASES'
lines|SLbnft5SUxrFrg9/\nnot base64\r\nx8RrtR5j\n|decrypt -k 37 --keep-failed|1|Hello, world\nnot base64\r\n한국어\n
encrypt, a character CP949 lacks|Kim\n😀\n|encrypt -k 37 --keep-failed|1|S46y\n😀\n
zero-terminated|SLbnft5SUxrFrg9/\0bad\nlines\0x8RrtR5j\0|decrypt -k 37 -z --keep-failed|1|Hello, world\0bad\nlines\0한국어\0
texts|SLbnft5SUxrFrg9/\n|decrypt -k 37 --keep-failed -t abc -t x8RrtR5j|1|abc\n한국어\n
csv keeps the field as always|id,name\n1,bad\n|decrypt -k 37 --csv --column name --keep-failed|1|id,name\n1,bad\n
CASES

# With -o, a failure leaves the file as it was, however failed lines are
# written.
echo kept >"$work/target"
printf 'SLbnft5SUxrFrg9/\nbad\n' | "$vantok" decrypt -k 37 --keep-failed -o "$work/target" 2>"$work/errors"
check "-o: exit 1" test $? = 1
check "-o: the file left as it was" test "$(cat "$work/target")" = kept

report
