#!/usr/bin/env bash
# Which character sets vantok encrypt and decrypt take. The tool looks for
# line breaks and zero bytes in the bytes before it converts them, so a set
# must encode each ASCII character as the one byte of its code: EBCDIC,
# UTF-7 and stateful sets such as ISO-2022-KR are refused before any input
# is read; the usual ones carry lines whole both ways.
#   charset_test.sh VANTOK
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"

not_ascii="refused: it does not encode the ASCII characters, line breaks and the zero byte among them, as their own single bytes"
zero_bytes="refused: it encodes text with zero bytes, and a text ends at its first zero byte"
# Two lines, each a cipher text of two IBM037 letters: read as IBM037 their
# plain bytes hold line breaks of that set, and were they taken, the two
# lines would come out as four.
printf 'wfQwaKk=\nwfQwaKk=\n' >"$work/ciphers"
printf 'AB\nCD\n' >"$work/texts"
while read -r command charset reason; do
    input=$work/texts
    [ "$command" = decrypt ] && input=$work/ciphers
    "$vantok" "$command" --key 9 --charset "$charset" <"$input" >"$work/out" 2>"$work/errors"
    check "$command --charset $charset exits 2" test $? = 2
    check "$command --charset $charset says why" \
        test "$(head -n 1 "$work/errors")" = "vantok: character set '$charset' ${!reason}"
    check "$command --charset $charset writes nothing" test ! -s "$work/out"
done <<'CASES'
decrypt IBM037 not_ascii
encrypt IBM037 not_ascii
decrypt UTF-7 not_ascii
encrypt UTF-7 not_ascii
decrypt ISO-2022-KR not_ascii
encrypt ISO-2022-KR not_ascii
decrypt UTF-16 zero_bytes
CASES

# Sets that keep ASCII as it is: two lines of text in each go there and
# back, two lines each way.
while read -r charset text; do
    printf '%s\n%s\n' "$text" "line 2" >"$work/texts"
    "$vantok" encrypt --key 9 --charset "$charset" <"$work/texts" >"$work/ciphers" 2>"$work/errors"
    check "encrypt --charset $charset exits 0" test $? = 0
    check "encrypt --charset $charset gives two lines" test "$(wc -l <"$work/ciphers")" = 2
    "$vantok" decrypt --key 9 --charset "$charset" <"$work/ciphers" >"$work/out" 2>>"$work/errors"
    check "decrypt --charset $charset gives the texts back" cmp -s "$work/out" "$work/texts"
    check "--charset $charset says nothing" test ! -s "$work/errors"
done <<'CASES'
CP949 한국어 text
EUC-KR 한국어 text
UTF-8 한국어 text
CP1252 café €5
ISO-8859-1 café
CASES

report
