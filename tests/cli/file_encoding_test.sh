#!/usr/bin/env bash
# The files' own encoding (--encoding): a file in code page 949 comes out in
# code page 949 whole, its header matched by names given in the locale's
# UTF-8; the same set on both sides passes bytes as they are; and an input
# that is not valid in the files' encoding, in a field that is only copied
# as in one that is converted, stops the run before anything is written.
#   file_encoding_test.sh VANTOK
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"

# A CSV export in code page 949, the name column enciphered.
name=$("$vantok" encrypt --key 37 -t 김철수)
printf '이름,도시\n%s,서울\n' "$name" | iconv -f UTF-8 -t CP949 >"$work/k.csv"
for column in 1 이름; do
    "$vantok" decrypt --key 37 --csv --column "$column" --encoding cp949 -o "$work/out.csv" "$work/k.csv" \
        2>"$work/errors"
    check "cp949 csv, --column $column: exit 0" test $? = 0
    check "cp949 csv, --column $column: all of it cp949" \
        test "$(iconv -f CP949 -t UTF-8 "$work/out.csv")" = "$(printf '이름,도시\n김철수,서울')"
done
"$vantok" decrypt --key 37 --csv --columns 이름 -e CP949 "$work/k.csv" >"$work/out" 2>"$work/errors"
check "cp949 csv, --columns 이름: the name deciphered" \
    test "$(iconv -f CP949 -t UTF-8 "$work/out")" = "$(printf '이름,도시\n김철수,서울')"

# Column names are matched in the files' encoding, not in --charset, the
# texts': a UTF-8 file whose names are enciphered from code page 949, and a
# code page 949 file whose names are enciphered from UTF-8.
printf '이름,도시\n%s,서울\n' "$name" >"$work/utf8.csv"
printf '이름,도시\n%s,서울\n' "$("$vantok" encrypt --key 37 --charset UTF-8 -t 김철수)" |
    iconv -f UTF-8 -t CP949 >"$work/k-utf8.csv"
while IFS='|' read -r label file encoding arguments; do
    "$vantok" decrypt --key 37 --csv --column 이름 $arguments "$work/$file" >"$work/out" 2>"$work/errors"
    check "$label: exit 0" test $? = 0
    check "$label: the name deciphered" \
        test "$(iconv -f "$encoding" -t UTF-8 "$work/out")" = "$(printf '이름,도시\n김철수,서울')"
done <<'CASES'
utf-8 file, --charset cp949|utf8.csv|UTF-8|--charset CP949
cp949 file, --charset utf-8|k-utf8.csv|CP949|-e cp949 --charset UTF-8
CASES

# The same without --encoding: stopped, with the place and a hint, and
# nothing written, to standard output or to -o's file.
hint="vantok: $work/k.csv: line 1: not valid UTF-8 at byte 1; if the file is in code page 949, add --encoding cp949"
echo kept >"$work/target"
for output in stdout file; do
    arguments=()
    [ $output = file ] && arguments=(-o "$work/target")
    "$vantok" decrypt --key 37 --csv --column 1 "${arguments[@]}" "$work/k.csv" >"$work/out" 2>"$work/errors"
    check "cp949 csv without --encoding, to $output: exit 2" test $? = 2
    check "cp949 csv without --encoding, to $output: the hint" test "$(head -n 1 "$work/errors")" = "$hint"
    check "cp949 csv without --encoding, to $output: nothing written" test ! -s "$work/out"
done
check "cp949 csv without --encoding: -o's file left as it was" test "$(cat "$work/target")" = kept

# A delimiter that is also a byte inside the file's characters is refused
# before anything is read: in code page 932 ポ is 83 7C, '|' its second
# byte, and in code page 949 the letters are second bytes. A comma, which
# is a character of its own in both, splits such a file where it stands.
secret=$("$vantok" encrypt -k 37 --charset CP932 -t Kim)
for delimiter in '|' ','; do
    printf 'name%ssecret%scity\nポ%s%s%sTokyo\n' "$delimiter" "$delimiter" "$delimiter" "$secret" "$delimiter" |
        iconv -t CP932 >"$work/jp$delimiter.csv"
done
while IFS='#' read -r label arguments file message; do
    "$vantok" $arguments "$work/$file" >"$work/out" 2>"$work/errors"
    check "$label: exit 2" test $? = 2
    check "$label: says why" test "$(head -n 1 "$work/errors")" = "vantok: $message"
    check "$label: nothing written" test ! -s "$work/out"
done <<'CASES'
cp932, decrypt, -d '|'#decrypt -k 37 -e CP932 --charset CP932 --csv -d | --column secret#jp|.csv#--delimiter '|' cannot separate fields in CP932, where that byte is also part of characters of more than one byte; use ',', ';' or a tab
cp932, encrypt, -d '|'#encrypt -k 37 -e CP932 --charset CP932 --csv -d | --column 1#jp|.csv#--delimiter '|' cannot separate fields in CP932, where that byte is also part of characters of more than one byte; use ',', ';' or a tab
cp949, -d x#decrypt -k 37 -e cp949 --csv -d x --column 1#k.csv#--delimiter 'x' cannot separate fields in cp949, where that byte is also part of characters of more than one byte; use ',', ';' or a tab
CASES
"$vantok" decrypt -k 37 -e CP932 --charset CP932 --csv --column secret "$work/jp,.csv" >"$work/out" 2>"$work/errors"
check "cp932, commas: exit 0" test $? = 0
check "cp932, commas: the secret deciphered" \
    test "$(iconv -f CP932 -t UTF-8 "$work/out")" = "$(printf 'name,secret,city\nポ,Kim,Tokyo')"

# Round trips byte for byte in code page 949: a Korean header, CR LF line
# ends, no byte order mark, a quoted field with a comma and one with a line
# break; every field of the name column converted.
printf '번호,이름,주소\r\n1,김철수,"서울, 중구"\r\n2,이영희,부산\r\n3,"박\r\n민수",대구\r\n' |
    iconv -f UTF-8 -t CP949 >"$work/korean.csv"
"$vantok" encrypt -k 37 -e cp949 --csv --column 이름 "$work/korean.csv" >"$work/korean.enc" 2>"$work/errors"
check "cp949 round trip: encrypt exits 0" test $? = 0
# Each name's cipher text is the one of its text given in UTF-8.
encrypted() { "$vantok" encrypt -k 37 -z -t "$1" | tr -d '\0'; }
printf '번호,이름,주소\r\n1,%s,"서울, 중구"\r\n2,%s,부산\r\n3,"%s",대구\r\n' \
    "$(encrypted 김철수)" "$(encrypted 이영희)" "$(encrypted $'박\r\n민수')" | iconv -f UTF-8 -t CP949 >"$work/expected"
check "cp949 round trip: the names enciphered, the rest as it was" cmp -s "$work/korean.enc" "$work/expected"
"$vantok" decrypt -k 37 -e cp949 --csv --column 이름 "$work/korean.enc" >"$work/korean.back" 2>>"$work/errors"
check "cp949 round trip: byte for byte" cmp -s "$work/korean.back" "$work/korean.csv"
check "cp949 round trip: no message" test ! -s "$work/errors"

# A UTF-8 byte order mark is set apart in UTF-8 files only: in code page
# 949 its bytes are text (EF BB and BF 41 are characters), enciphered with
# the field they start, and the file round-trips byte for byte.
printf '\xef\xbb\xbfA,b\n' >"$work/mark.csv"
"$vantok" encrypt -k 37 -e cp949 --csv --no-header --column 1 "$work/mark.csv" >"$work/mark.enc"
check "cp949, a UTF-8 byte order mark's bytes: enciphered as text" \
    test "$(cat "$work/mark.enc")" = "$("$vantok" encrypt -k 37 --charset raw -t $'\xef\xbb\xbfA'),b"
"$vantok" decrypt -k 37 -e cp949 --csv --no-header --column 1 "$work/mark.enc" >"$work/out"
check "cp949, a UTF-8 byte order mark's bytes: byte for byte back" cmp -s "$work/out" "$work/mark.csv"

# The same set on both sides, however spelled: the bytes enciphered are the
# file's own, as deciphering them raw shows.
printf '김철수\n서울 Seoul\n' | iconv -f UTF-8 -t CP949 >"$work/lines"
while read -r encoding charset; do
    "$vantok" encrypt -k 5 -e "$encoding" --charset "$charset" "$work/lines" >"$work/enc"
    "$vantok" decrypt -k 5 --charset raw "$work/enc" >"$work/out"
    check "-e $encoding --charset $charset: bytes as they are" cmp -s "$work/out" "$work/lines"
done <<'CASES'
cp949 cp949
cp949 UHC
CASES

# Deciphered bytes written as they are are checked too: a wrong key's are
# not code page 949.
printf '%s\n' "$name" >"$work/name"
while IFS='|' read -r label file arguments message; do
    "$vantok" decrypt -k 38 -e cp949 $arguments "$work/$file" >"$work/out" 2>"$work/errors"
    check "wrong key, $label: exit 1" test $? = 1
    check "wrong key, $label: says so" test "$(cat "$work/errors")" = "vantok: $work/$file: $message"
done <<'CASES'
lines|name||line 1: the result is not valid cp949 (wrong key?)
csv|k.csv|--csv --column 1|record 2, column 1: the result is not valid cp949 (wrong key?); the field keeps its original value
CASES

# Raw bytes deciphered into files of a named encoding are checked as in
# any other set: code page 949 bytes are not UTF-8, in lines or in a CSV
# field; the same text enciphered from UTF-8 comes out as it is.
printf 'name,city\n%s,Seoul\n' "$name" >"$work/raw.csv"
while IFS='|' read -r label file arguments message; do
    "$vantok" decrypt -k 37 --charset raw -e utf-8 $arguments "$work/$file" >"$work/out" 2>"$work/errors"
    check "raw into utf-8, $label: exit 1" test $? = 1
    check "raw into utf-8, $label: says so" test "$(cat "$work/errors")" = "vantok: $work/$file: $message"
done <<'CASES'
lines|name||line 1: the result is not valid utf-8 (wrong key?)
csv|raw.csv|--csv --column 1|record 2, column 1: the result is not valid utf-8 (wrong key?); the field keeps its original value
CASES
"$vantok" encrypt -k 37 --charset UTF-8 -t 김철수 | "$vantok" decrypt -k 37 --charset raw -e utf-8 >"$work/out" 2>"$work/errors"
check "raw into utf-8, a UTF-8 text: exit 0" test $? = 0
check "raw into utf-8, a UTF-8 text: as it is" test "$(cat "$work/out")" = 김철수

# A batch's deciphered results are checked together: among many lines,
# each one whose bytes are not code page 949 (a byte or a pair that is no
# character, a lead byte that ends the result, which the next result must
# not be read to complete) is told by its line and written as a zero byte,
# and the others as they are, some of them longer than 64 bytes.
long=$(printf '\xb0\xa1 Seoul %.0s' {1..9})
: >"$work/plain"
: >"$work/expected"
: >"$work/expected-errors"
for i in $(seq 1 300); do
    case $((i % 13)) in
        3) text='a\xb0\xa1\xb0' ;;
        7) text='\x80x' ;;
        11) text='\xb3\xaa\xa2\xe8' ;;
        5) text="$long" ;;
        *) text="x$i\\xb0\\xa1\\xb3\\xaa" ;;
    esac
    printf "$text\n" >>"$work/plain"
    case $((i % 13)) in
        3|7|11) printf '\0\n' >>"$work/expected"
                echo "vantok: $work/enc: line $i: the result is not valid cp949 (wrong key?)" >>"$work/expected-errors" ;;
        *) printf "$text\n" >>"$work/expected" ;;
    esac
done
"$vantok" encrypt -k 37 -e latin1 --charset raw "$work/plain" >"$work/enc"
"$vantok" decrypt -k 37 -e cp949 "$work/enc" >"$work/out" 2>"$work/errors"
check "results checked together: exit 1" test $? = 1
check "results checked together: the valid ones written, a zero byte for each other" cmp -s "$work/out" "$work/expected"
check "results checked together: each invalid one told" cmp -s "$work/errors" "$work/expected-errors"

# Bytes not valid in the files' encoding, wherever they stand: each case's
# input, arguments and message; the byte counts from 1 from the file's
# start. From a file or through a pipe, nothing is written.
while IFS="|" read -r label input arguments message; do
    printf "$input" >"$work/input"
    for via in file pipe; do
        if [ $via = file ]; then
            where=$work/input
            "$vantok" $arguments "$work/input" >"$work/out" 2>"$work/errors"
        else
            where="standard input"
            cat "$work/input" | "$vantok" $arguments >"$work/out" 2>"$work/errors"
        fi
        check "$label, $via: exit 2" test $? = 2
        check "$label, $via: where and why" test "$(cat "$work/errors")" = "vantok: $where: $message"
        check "$label, $via: nothing written" test ! -s "$work/out"
    done
done <<'CASES'
copied field|name,city\nSLbnft5SUxrFrg9/,Seoul\nx8RrtR5j,Caf\xe9\n|decrypt -k 37 --csv --column name|line 3: not valid UTF-8 at byte 46; give the file's encoding with --encoding, such as --encoding cp949
lines ended by a CR alone|name,city\rSLbnft5SUxrFrg9/,Seoul\rx8RrtR5j,Caf\xe9\r|decrypt -k 37 --csv --column name|line 3: not valid UTF-8 at byte 46; give the file's encoding with --encoding, such as --encoding cp949
header|na\xffme,city\nx8RrtR5j,Seoul\n|decrypt -k 37 --csv --column 1|line 1: not valid UTF-8 at byte 3; give the file's encoding with --encoding, such as --encoding cp949
after a quoted line break|name,memo\nx8RrtR5j,"two\nlines \xed\xa0\x80"\n|decrypt -k 37 --csv --column 1|line 3: not valid UTF-8 at byte 31; give the file's encoding with --encoding, such as --encoding cp949
semicolons, cp949|\xc0\xcc\xb8\xa7;x\nS46y;\xc0\n|decrypt -k 37 -e cp949 --csv -d ; --column 1|line 2: not valid cp949 at byte 13; check that --encoding names the file's encoding
utf-8 read as cp949|name\n\xea\xb9\x80\n|encrypt -k 37 -e cp949 --csv --column 1|line 2: not valid cp949 at byte 8; if the file is in UTF-8, add --encoding utf-8
cipher text|SLbnft5SUxrFrg9/\nx8R\xfftR5j\n|decrypt -k 37|line 2: not valid UTF-8 at byte 21; give the file's encoding with --encoding, such as --encoding cp949
line of cp949|Seoul\n\xbc\xad\xbf\xef\n|encrypt -k 37|line 2: not valid UTF-8 at byte 7; if the file is in code page 949, add --encoding cp949
zero-terminated|a\0b\xff\0|encrypt -k 37 -z|record 2: not valid UTF-8 at byte 4; give the file's encoding with --encoding, such as --encoding cp949
UTF-16|\xff\xfen\0a\0m\0e\0\n\0|encrypt -k 37 --csv --column 1|line 1: not valid UTF-8 at byte 1; the file starts with a UTF-16 byte order mark, and vantok does not read UTF-16; convert it first, as with iconv -f UTF-16 -t UTF-8 FILE > NEW
UTF-16 big-endian, cp949|\xfe\xff\0n\0a\0m\0e\0\n|encrypt -k 37 -e cp949 --csv --column 1|line 1: not valid cp949 at byte 1; the file starts with a UTF-16 byte order mark, and vantok does not read UTF-16; convert it first, as with iconv -f UTF-16 -t UTF-8 FILE > NEW
cut inside its last character|\xea\xb9|encrypt -k 37|line 1: not valid UTF-8 at byte 1; the file ends inside a UTF-8 character; it may have been cut short
cut inside its last character, cp949|Seoul,\xb1|encrypt -k 37 -e cp949 --csv --no-header --column 1|line 1: not valid cp949 at byte 7; the file ends inside a cp949 character; it may have been cut short
UTF-8 byte order mark, cp949|\xef\xbb\xbfname\n\xea\xb9\x80\n|encrypt -k 37 -e cp949 --csv --column 1|line 2: not valid cp949 at byte 11; the file starts with a UTF-8 byte order mark; if it is in UTF-8, add --encoding utf-8
UTF-8 byte order mark, euc-kr|\xef\xbb\xbfname\n|encrypt -k 37 -e euc-kr --csv --column 1|line 1: not valid euc-kr at byte 3; the file starts with a UTF-8 byte order mark; if it is in UTF-8, add --encoding utf-8
CASES

# A column name that is not valid in the locale's UTF-8 is told so, not
# taken for one the files' encoding cannot hold.
"$vantok" encrypt -k 37 --csv -e cp949 --column $'\xff' "$work/k.csv" >"$work/out" 2>"$work/errors"
check "column not valid UTF-8: exit 2" test $? = 2
check "column not valid UTF-8: says so" \
    test "$(head -n 1 "$work/errors")" = "$(printf "vantok: column '\xff' is not valid UTF-8, the locale's character set")"
check "column not valid UTF-8: nothing written" test ! -s "$work/out"

# Through a pipe the input is checked a piece at a time as it is read:
# Korean cut in two at the pieces' ends is taken whole, and an invalid byte
# far into the input is found where it stands.
for i in $(seq 20000); do echo "김철수 $i"; done >"$work/long"
size=$(stat -c %s "$work/long")
printf 'x\xff\n' >>"$work/long"
cat "$work/long" | "$vantok" encrypt -k 37 >/dev/null 2>"$work/errors"
check "long pipe: exit 2" test $? = 2
check "long pipe: where" test "$(cat "$work/errors")" = \
    "vantok: standard input: line 20001: not valid UTF-8 at byte $((size + 2)); give the file's encoding with --encoding, such as --encoding cp949"

report
