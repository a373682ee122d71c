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

# The default charset gives the window's cipher text for Korean (its code
# page 949 bytes C7 D1 B1 B9 BE EE); raw enciphers the UTF-8 bytes instead.
check "charset default" test "$("$vantok" encrypt -k 37 -t 한국어)" = "x8RrtR5j"
check "decrypt to the locale" test "$("$vantok" decrypt -k 37 -t x8RrtR5j)" = "한국어"
raw=$("$vantok" encrypt -k 37 --charset raw -t 한국어)
check "charset raw differs" test "$raw" != "x8RrtR5j"
check "charset raw round trip" test "$("$vantok" decrypt -k 37 --charset raw -t "$raw")" = "한국어"
# Character sets other than the locale's go through iconv: the cipher text
# is that of iconv's own conversion of the text, and decrypting converts back.
while IFS='|' read -r charset text; do
    converted=$(printf '%s' "$text" | iconv -f UTF-8 -t "$charset")
    cipher=$("$vantok" encrypt -k 37 --charset "$charset" -t "$text")
    check "--charset $charset: enciphers iconv's conversion" \
        test "$cipher" = "$("$vantok" encrypt -k 37 --charset raw -t "$converted")"
    check "--charset $charset: not the UTF-8 bytes" \
        test "$cipher" != "$("$vantok" encrypt -k 37 --charset raw -t "$text")"
    check "--charset $charset: decrypts to the text" test "$("$vantok" decrypt -k 37 --charset "$charset" -t "$cipher")" = "$text"
done <<'CASES'
EUC-KR|한국어 텍스트
CP1252|Café “naïve” – 5 €
CASES

# Character sets that cannot carry a text whole are refused before any input
# is read: those that encode text with zero bytes, which end a text for the
# library, and iconv's suffixes, which drop or replace characters.
suffix="refused: suffixes such as //IGNORE and //TRANSLIT would drop or replace characters; give the character set's name alone"
while read -r command charset reason; do
    "$vantok" "$command" -k 37 --charset "$charset" -t hello -t 한국어 </dev/null >"$work/out" 2>"$work/errors"
    check "$command --charset $charset exits 2" test $? = 2
    check "$command --charset $charset says why" \
        test "$(head -n 1 "$work/errors")" = "vantok: character set '$charset' ${!reason}"
    check "$command --charset $charset writes nothing" test ! -s "$work/out"
done <<'CASES'
encrypt UTF-16 zero_bytes
encrypt UTF-16BE zero_bytes
encrypt UTF-32 zero_bytes
encrypt UCS-2 zero_bytes
decrypt UTF-32 zero_bytes
encrypt CP949//IGNORE suffix
encrypt CP949//TRANSLIT suffix
decrypt UTF-8//IGNORE suffix
CASES
# An empty name would be iconv's name for the locale's set: refused too.
"$vantok" encrypt -k 37 --charset "" -t hello >"$work/out" 2>"$work/errors"
check "--charset '' exits 2" test $? = 2
check "--charset '' says why" test "$(head -n 1 "$work/errors")" = "vantok: the character set's name is empty"
# So would a name without letters or digits, which iconv strips to nothing.
"$vantok" encrypt -k 37 --charset " " -t hello >"$work/out" 2>"$work/errors"
check "--charset ' ' exits 2" test $? = 2
check "--charset ' ' says why" grep -q "iconv reads a name without letters or digits" "$work/errors"

report
