#!/usr/bin/env bash
# vantok's --csv, one behaviour at a time: quoting as RFC 4180 has it,
# record ends and blank lines, fields that fail, other delimiters (-d,
# --tabs) and column lists (--columns 1,3-4,name) as csvkit users write
# them, and the options' usage errors.
#   csv_files_test.sh VANTOK SECTION
# SECTION names one of the functions section_SECTION below; CMake makes a
# test of each.
set -uo pipefail
vantok=$1
section=$2
source "$(dirname "$0")/checks.sh"

section_quoting() {  # quoted fields, doubled quotes, line breaks inside quotes, round trips
    # CSV: only the chosen columns change; every other byte stays as it was.
    # The cases are RFC 4180's: quoted fields, doubled quotes, line breaks
    # inside quotes, CR LF, and a last record without a line break.
    printf 'id,name,memo\r\n1,"Kim, 한국어","say ""hi"""\r\n2,Lee,"two\r\nlines"\r\n3,,x' >"$work/table.csv"
    "$vantok" encrypt -k 37 --csv --column name --column 3 "$work/table.csv" >"$work/table.enc.csv"
    check "csv: the header stays" test "$(head -n 1 "$work/table.enc.csv")" = $'id,name,memo\r'
    check "csv: a quoted field becomes its cipher text, quoted" \
        grep -q "^1,\"$("$vantok" encrypt -k 37 -t "Kim, 한국어")\",\"$("$vantok" encrypt -k 37 -t 'say "hi"')\""$'\r$' \
        "$work/table.enc.csv"
    check "csv: an empty field stays empty" test "$(tail -n 1 "$work/table.enc.csv")" = "3,,$("$vantok" encrypt -k 37 -t x)"
    "$vantok" decrypt -k 37 --csv --column memo --column 2 "$work/table.enc.csv" >"$work/table.dec.csv"
    check "csv: round trip byte for byte" cmp -s "$work/table.csv" "$work/table.dec.csv"
    "$vantok" encrypt -k 37 --csv --no-header --column 2 "$work/table.csv" | head -n 1 >"$work/out"
    check "csv: --no-header converts the first record too" test "$(cat "$work/out")" = "id,$("$vantok" encrypt -k 37 -t name),memo"$'\r'
}

section_records() {  # where records end: blank lines, byte order marks, CR, short records
    # Blank lines have no fields: they are written back and are no failure.
    while IFS='|' read -r name table options; do
        printf "$table" >"$work/blank.csv"
        "$vantok" encrypt -k 37 --csv $options "$work/blank.csv" >"$work/blank.enc.csv" 2>"$work/errors"
        check "csv $name: exit 0" test $? = 0
        check "csv $name: nothing reported" test ! -s "$work/errors"
        "$vantok" decrypt -k 37 --csv $options "$work/blank.enc.csv" >"$work/blank.dec.csv"
        check "csv $name: round trip" cmp -s "$work/blank.csv" "$work/blank.dec.csv"
    done <<'CASES'
blank line inside|id,name\n1,Kim\n\n2,Lee\n|--column name
blank CR LF line at the end|id,name\r\n1,Kim\r\n\r\n|--column 2
blank first line without a header|\n1,Kim\n|--no-header --column 2
CASES

    # A byte order mark before the header is kept, and is not part of the
    # first column's name or value.
    while IFS='|' read -r options; do
        printf '\xef\xbb\xbfname,x\nKim,1\n' >"$work/bom.csv"
        "$vantok" encrypt -k 37 --csv $options "$work/bom.csv" >"$work/bom.enc.csv" 2>"$work/errors"
        check "csv BOM, $options: exit 0" test $? = 0
        check "csv BOM, $options: kept" test "$(head -c 3 "$work/bom.enc.csv" | od -An -tx1 | tr -d ' ')" = efbbbf
        "$vantok" decrypt -k 37 --csv $options "$work/bom.enc.csv" >"$work/bom.dec.csv" 2>>"$work/errors"
        check "csv BOM, $options: round trip" cmp -s "$work/bom.csv" "$work/bom.dec.csv"
    done <<'CASES'
--column name
--column 1
--no-header --column 1
CASES
    # Records end where Python's csv module ends them; a column the header does
    # not name once is a usage error; a record too short for a column is kept
    # whole. Each case: input, arguments, exit status, output, messages.
    while IFS='|' read -r name input arguments status output errors; do
        printf "$input" | "$vantok" $arguments >"$work/out" 2>"$work/errors"
        check "csv $name: exit $status" test "${PIPESTATUS[1]}" = "$status"
        check "csv $name: output" cmp -s "$work/out" <(printf "$output")
        check "csv $name: messages" test "$(cat "$work/errors")" = "$errors"
    done <<'CASES'
byte order mark, quoted line break|\xef\xbb\xbf"memo\n,secret",Kim\n|encrypt -k 37 --csv --no-header --column 2|0|\xef\xbb\xbf"memo\n,secret",S46y\n|
CR alone ends records|1,Kim\r2,Lee\r3,Park\r|encrypt -k 37 --csv --no-header --column 2|0|1,S46y\r2,TIuP\r3,UGnxkQ==\r|
blank lines before the header|\r\n\nid,name\n1,Kim\n|encrypt -k 37 --csv --column name|0|\r\n\nid,name\n1,S46y\n|
zero byte in a field|id,name\n1,K\0im\n2,Lee\n|encrypt -k 37 --csv --column name|1|id,name\n1,K\0im\n2,TIuP\n|vantok: record 2, column name: the text holds a zero byte, and a text ends at its first zero byte; the field keeps its original value
short record kept whole|id,name,memo\n1,Kim,x\n2,Lee\n|encrypt -k 37 --csv --column name --column memo|1|id,name,memo\n1,S46y,eA==\n2,Lee\n|vantok: record 3 has only 2 columns: it is written back as it was
duplicate header name|id,name,name\n1,Kim,Lee\n|encrypt -k 37 --csv --column name|2||vantok: standard input: the header names more than one column 'name' (columns 2, 3); give the one meant by its number; nothing of it was written
duplicate header name by number|id,name,name\n1,Kim,Lee\n|encrypt -k 37 --csv --column 3|0|id,name,name\n1,Kim,TIuP\n|
column past the header|id,name\n1,Kim\n|encrypt -k 37 --csv --column 3|2||vantok: standard input: no column 3: the header has 2 columns; nothing of it was written
result with a lone CR is quoted|id,memo\n1,YXqR\n|decrypt -k 37 --charset raw --csv --column memo|0|id,memo\n1,"a\rb"\n|
CASES
}

section_failures() {  # a field that fails and a column that is not there
    # A field that fails keeps its value and is reported; the others convert.
    printf 'id,name\n1,x8RrtR5j\n2,abcde\n3,x8RrtR5j\n' >"$work/bad.csv"
    "$vantok" decrypt -k 37 --csv --column name "$work/bad.csv" >"$work/out" 2>"$work/errors"
    check "csv failure: exit 1" test $? = 1
    check "csv failure: the output" test "$(cat "$work/out")" = $'id,name\n1,한국어\n2,abcde\n3,한국어'
    check "csv failure: reported with record and column" test "$(cat "$work/errors")" = \
        "vantok: $work/bad.csv: record 3, column name: Base64: Incorrect string format; the field keeps its original value"
    "$vantok" decrypt -k 37 --csv --column nosuch "$work/bad.csv" >"$work/out" 2>"$work/errors"
    check "csv: an unknown column: exit 2" test $? = 2
    check "csv: an unknown column is named" test "$(cat "$work/errors")" = \
        "vantok: $work/bad.csv: no column named 'nosuch' in the header; nothing of it was written"
}

section_delimiters_and_column_lists() {  # -d, --tabs and --columns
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

}

section_usage_errors() {  # options that do not go together
    # Bad delimiters and column lists, and options that do not go together.
    while IFS='|' read -r arguments message; do
        bash -c "exec '$vantok' $arguments" <<<'a,b' >"$work/out" 2>"$work/errors"
        check "usage: $arguments: exit 2" test $? = 2
        check "usage: $arguments: says why" test "$(head -n 1 "$work/errors")" = "vantok: $message"
        check "usage: $arguments: writes nothing" test ! -s "$work/out"
    done <<'CASES'
encrypt -k 1 --column 2|--column needs --csv
encrypt -k 1 --csv|--csv needs at least one --column
encrypt -k 1 --csv --column 0|column numbers start at 1
encrypt -k 1 --csv --column 18446744073709551616|column number '18446744073709551616' is too large
encrypt -k 1 --csv --no-header --column 99999999999999999999|column number '99999999999999999999' is too large
encrypt -k 1 --csv --no-header --column name|column 'name': with --no-header, columns are given by number
encrypt -k 1 --csv -z --column 1|--null and --csv cannot be used together
encrypt -k 1 --csv --column 1 -t x|--text cannot be used with --csv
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
}

run_section "$section"
