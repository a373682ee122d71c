#!/usr/bin/env bash
# CSV as csvkit users write it: another delimiter (-d, --tabs) and column
# lists (--columns 1,3-4,name); files round-trip byte for byte, and bad
# delimiters and lists are usage errors.
#   csv_options_test.sh VANTOK
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"

encrypted() { "$vantok" encrypt -k 37 -z -t "$1" | tr -d '\0'; }
kim=$(encrypted Kim)
semicolon=$(encrypted 'Kim; Lee')
tab=$(encrypted $'Kim\tLee')

# Each case: input, arguments, the encrypted file, where {kim}, {semicolon}
# and {tab} stand for the cipher texts above. A value that holds the
# delimiter is quoted, one that holds a comma only with commas; decrypting
# the encrypted file gives the input back byte for byte.
while IFS='|' read -r label input arguments output; do
    printf "$input" >"$work/input"
    output=${output//\{kim\}/$kim}
    output=${output//\{semicolon\}/$semicolon}
    printf "${output//\{tab\}/$tab}" >"$work/expected"
    "$vantok" encrypt -k 37 --csv $arguments "$work/input" >"$work/enc" 2>"$work/errors"
    check "$label: encrypt exits 0" test $? = 0
    check "$label: the columns enciphered, the rest as it was" cmp -s "$work/enc" "$work/expected"
    "$vantok" decrypt -k 37 --csv $arguments "$work/enc" >"$work/back" 2>>"$work/errors"
    check "$label: decrypt gives the file back" cmp -s "$work/back" "$work/input"
    check "$label: no message" test ! -s "$work/errors"
done <<'CASES'
semicolons|id;name;city\r\n1;Kim;"a;b"\r\n2;"Kim; Lee";"x"\r\n3;"Hello, world";a,b\r\n|-d ; --column name|id;name;city\r\n1;{kim};"a;b"\r\n2;"{semicolon}";"x"\r\n3;"SLbnft5SUxrFrg9/";a,b\r\n
tabs, -d '\t'|id\tname\n1\tKim\n2\t"Kim\tLee"\n3\tHello, world\n|-d \t --columns 2|id\tname\n1\t{kim}\n2\t"{tab}"\n3\tSLbnft5SUxrFrg9/\n
tabs, --tabs|id\tname\n1\tKim\n2\t"Kim\tLee"\n3\tHello, world\n|--tabs --column name|id\tname\n1\t{kim}\n2\t"{tab}"\n3\tSLbnft5SUxrFrg9/\n
column list|a,b,c,d,name,f\nKim,Lee,Park,Kim,Lee,Park\n|--columns 1,3-4,name|a,b,c,d,name,f\nS46y,Lee,UGnxkQ==,S46y,TIuP,Park\n
column list, -c|a,b,c,d,name,f\nKim,Lee,Park,Kim,Lee,Park\n|-c 1,3-4,name|a,b,c,d,name,f\nS46y,Lee,UGnxkQ==,S46y,TIuP,Park\n
column list with each column twice|a,b,c,d,name,f\nKim,Lee,Park,Kim,Lee,Park\n|--columns 1,1-3 --column 3 --columns a,b|a,b,c,d,name,f\nS46y,TIuP,UGnxkQ==,Kim,Lee,Park\n
CASES

# A value that holds the delimiter is quoted when decrypted, one that
# holds a comma is not.
printf 'id;name\n1;%s\n2;SLbnft5SUxrFrg9/\n' "$semicolon" | "$vantok" decrypt -k 37 --csv -d ';' --column 2 >"$work/out"
check "semicolons: a value with a semicolon quoted" cmp -s "$work/out" <(printf 'id;name\n1;"Kim; Lee"\n2;Hello, world\n')

# Bad delimiters and column lists.
while IFS='|' read -r arguments message; do
    bash -c "exec '$vantok' $arguments" <<<'a,b' >"$work/out" 2>"$work/errors"
    check "usage: $arguments: exit 2" test $? = 2
    check "usage: $arguments: says why" test "$(head -n 1 "$work/errors")" = "vantok: $message"
    check "usage: $arguments: writes nothing" test ! -s "$work/out"
done <<'CASES'
encrypt -k 1 --csv --column 1 -d ';;'|invalid --delimiter ';;': a delimiter is one byte, or \t for a tab, and not a quote or a line break
encrypt -k 1 --csv --column 1 -d ''|invalid --delimiter '': a delimiter is one byte, or \t for a tab, and not a quote or a line break
encrypt -k 1 --csv --column 1 -d '"'|invalid --delimiter '"': a delimiter is one byte, or \t for a tab, and not a quote or a line break
encrypt -k 1 --csv --column 1 -d $'\n'|invalid --delimiter '
encrypt -k 1 --csv --column 1 -d ';' --tabs|--tabs and --delimiter ';' name different delimiters
encrypt -k 1 -d ';'|--delimiter ';' needs --csv
encrypt -k 1 --columns 1|-c/--columns needs --csv; the character set is given with --charset
encrypt -k 1 -c CP949|-c/--columns needs --csv; the character set is given with --charset
encrypt -k 1 --csv --columns 0|column numbers start at 1
encrypt -k 1 --csv --columns 0-2|--columns: column numbers start at 1, in the range '0-2'
encrypt -k 1 --csv --columns 4-3|--columns: column range '4-3' runs backwards; write it 3-4
encrypt -k 1 --csv --columns 1,,2|--columns: an empty item in the column list '1,,2'
encrypt -k 1 --csv --columns 1,|--columns: an empty item in the column list '1,'
encrypt -k 1 --csv --columns ''|--columns: an empty item in the column list ''
encrypt -k 1 --csv --columns 1-99999999999999999999|--columns: column range '1-99999999999999999999' is too large
encrypt -k 1 --csv --columns 1-70000|--columns: column range '1-70000' spans more than 65536 columns
encrypt -k 1 --csv --no-header --columns 1,name|column 'name': with --no-header, columns are given by number
encrypt -k 1 --csv --columns 1,nosuch|standard input: no column named 'nosuch' in the header; nothing of it was written
encrypt -k 1 -e cp949 -t x|--encoding names the files' encoding; texts given with --text are in the locale's
encrypt -k 1 -e UTF-16 -t x|--encoding names the files' encoding; texts given with --text are in the locale's
encrypt -k 1 -e UTF-16|character set 'UTF-16' refused: it encodes text with zero bytes, and a text ends at its first zero byte; convert such a file first, as with iconv -f UTF-16 -t UTF-8 FILE > NEW
CASES

report
