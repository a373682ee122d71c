#!/usr/bin/env bash
# The installed vantok tool, used as a person or a script would.
#   vantok_cli_test.sh PREFIX
# VANTOK_VERSION is the project's version, which CMake passes.
set -uo pipefail
prefix=$1
version=${VANTOK_VERSION:?not set: CMake passes the version of the project}
vantok=$prefix/bin/vantok
source "$(dirname "$0")/checks.sh"

# Texts given with --text: one result line each.
check "texts" test "$("$vantok" encrypt --key 37 --text "Hello, world" -t 한국어)" = $'SLbnft5SUxrFrg9/\nx8RrtR5j'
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
check "keys alike mod 65536" test "$("$vantok" encrypt -k -65499 -t 한국어)" = "x8RrtR5j"

# Filter mode: many lines, one malformed in the middle.
seq 1 20000 | sed 's/^/텍스트 /' >"$work/texts"
"$vantok" encrypt -k 4242 <"$work/texts" >"$work/ciphers"
check "filter encrypts every line" test "$(wc -l <"$work/ciphers")" = 20000
sed -i '10001s/.*/abcde/' "$work/ciphers"
"$vantok" decrypt -k 4242 <"$work/ciphers" >"$work/plain" 2>"$work/errors"
status=$?
check "exit status 1 when a line failed" test "$status" = 1
check "the failure names its line" grep -qx "vantok: line 10001: Base64: Incorrect string format" "$work/errors"
check "one error only" test "$(wc -l <"$work/errors")" = 1
check "lines stay aligned" test "$(wc -l <"$work/plain")" = 20000
check "the failed line is a zero byte" test "$(sed -n 10001p "$work/plain" | od -An -c | tr -d ' ')" = '\0\n'
sed -i '10001d' "$work/plain" "$work/texts"
check "the other lines convert" cmp -s "$work/plain" "$work/texts"
check "empty text is an empty line" test "$(printf '\n' | "$vantok" encrypt -k 1 | od -An -c | tr -d ' ')" = '\n'

# Interactive use: each result is written as soon as its line is read, while
# the input is still open.
coproc interactive { "$vantok" encrypt -k 37; }
interactive_pid=$interactive_PID  # bash unsets the variable once it reaps the coprocess
echo "Hello, world" >&"${interactive[1]}"
answer=""
read -r -t 5 answer <&"${interactive[0]}"
check "a result comes before the input ends" test "$answer" = "SLbnft5SUxrFrg9/"
exec {interactive[1]}>&-
wait "$interactive_pid"

# Files: operands are files, "-" is standard input; a missing file is
# reported by name and the others are still converted, in order.
printf 'Hello, world\n' >"$work/a"
printf '한국어\n' >"$work/b"
echo "Q" | "$vantok" encrypt -k 37 "$work/a" - "$work/missing" "$work/b" >"$work/out" 2>"$work/errors"
check "files: exit 1 for the missing one" test $? = 1
check "files: the missing one is named" test "$(cat "$work/errors")" = "vantok: $work/missing: No such file or directory"
check "files: the others, in order" test "$(cat "$work/out")" = $'SLbnft5SUxrFrg9/\nUQ==\nx8RrtR5j'

# CR LF ends a line as LF does, in both directions, and comes back.
check "CR LF encrypt" test "$(printf 'Hello, world\r\n' | "$vantok" encrypt -k 37 | od -An -c | tr -d ' \n')" \
    = 'SLbnft5SUxrFrg9/\r\n'
check "CR LF decrypt" test "$(printf 'SLbnft5SUxrFrg9/\r\nUQ==\n' | "$vantok" decrypt -k 37 | od -An -c | tr -d ' \n')" \
    = 'Hello,world\r\nQ\n'

# Zero-terminated records carry line breaks both ways.
printf 'two\nlines\0한국어\0\0' >"$work/records"
"$vantok" encrypt -k 9 -z "$work/records" >"$work/records.enc"
check "--null: a result per record" test "$(tr -cd '\0' <"$work/records.enc" | wc -c)" = 3
"$vantok" decrypt -k 9 --null "$work/records.enc" >"$work/records.dec"
check "--null: round trip with a line break" cmp -s "$work/records" "$work/records.dec"
check "--null: same as a text" test "$(tr '\0' '\n' <"$work/records.enc" | sed -n 2p)" = "$("$vantok" encrypt -k 9 -t 한국어)"

# --output replaces the file only once the run is complete.
echo "old contents" >"$work/target"
chmod 640 "$work/target"
"$vantok" encrypt -k 37 -o "$work/target" "$work/a"
check "--output: written" test "$(cat "$work/target")" = "SLbnft5SUxrFrg9/"
check "--output: the file's mode is kept" test "$(stat -c %a "$work/target")" = 640
if [ "$(id -u)" = 0 ]; then  # only root may give a file to another user
    chown 65534:65534 "$work/target"
    "$vantok" encrypt -k 37 -o "$work/target" "$work/a"
    check "--output: the file's owner and group are kept" test "$(stat -c %u:%g "$work/target")" = 65534:65534
fi
while IFS='|' read -r name arguments; do
    echo "old contents" >"$work/target"
    bash -c "exec '$vantok' $arguments -o '$work/target'" </dev/null >"$work/out" 2>"$work/errors"
    check "--output after $name: exit 1" test $? = 1
    check "--output after $name: the file is left as it was" test "$(cat "$work/target")" = "old contents"
    check "--output after $name: says so" grep -qx "vantok: $work/target is left as it was" "$work/errors"
    check "--output after $name: no temporary file" test -z "$(ls "$work" | grep 'target.vantok-')"
done <<CASES
a missing input|encrypt -k 1 '$work/a' '$work/missing'
an unreadable input|encrypt -k 1 /tmp
a failure under --strict|decrypt -k 1 --strict -t abcde -t UQ==
CASES

# --output to what is not a plain file: a symbolic link's target is
# replaced and the link kept; a FIFO (or a device, such as /dev/null) is
# written to, never replaced by a file; a folder is refused before reading.
echo "old contents" >"$work/linked"
ln -s linked "$work/link"
"$vantok" encrypt -k 37 -o "$work/link" "$work/a"
check "--output to a link: still a link" test -L "$work/link"
check "--output to a link: its target is replaced" test "$(cat "$work/linked")" = "SLbnft5SUxrFrg9/"
mkfifo "$work/fifo"
timeout 10 cat "$work/fifo" >"$work/from-fifo" &
fifo_reader=$!
timeout 10 "$vantok" encrypt -k 37 -o "$work/fifo" "$work/a"
check "--output to a FIFO: exit 0" test $? = 0
wait "$fifo_reader"
check "--output to a FIFO: still a FIFO" test -p "$work/fifo"
check "--output to a FIFO: written through it" test "$(cat "$work/from-fifo")" = "SLbnft5SUxrFrg9/"
check "--output -: standard output" test "$(cd "$work" && "$vantok" encrypt -k 37 -o - a)" = "SLbnft5SUxrFrg9/"
check "--output -: no file named -" test ! -e "$work/-"
mkdir "$work/folder"
"$vantok" encrypt -k 37 -o "$work/folder" <&- 2>"$work/errors"
check "--output to a folder: exit 2" test $? = 2
check "--output to a folder: says so, before reading" test "$(cat "$work/errors")" = \
    "vantok: cannot write to $(realpath "$work/folder"): Is a directory"

# --strict writes nothing when a record fails; without it the others convert.
printf 'UQ==\nabcde\nUQ==\n' | "$vantok" decrypt -k 37 --strict >"$work/out" 2>"$work/errors"
check "--strict: exit 1" test $? = 1
check "--strict: nothing written" test ! -s "$work/out"
check "--strict: the failure is named" test "$(cat "$work/errors")" = "vantok: line 2: Base64: Incorrect string format"
check "--strict: all good, all written" test "$(printf 'UQ==\n' | "$vantok" decrypt -k 37 --strict)" = "Q"
# A strict run reads no further than the read that holds its failing line:
# the bytes after it, not valid UTF-8, are sent only if the run still reads
# ten seconds later, and would then be reported too (exit 2).
python3 - "$vantok" >"$work/out" 2>"$work/errors" <<'PY'
import subprocess, sys
run = subprocess.Popen([sys.argv[1], "decrypt", "-k", "37", "--strict"], stdin=subprocess.PIPE)
run.stdin.write(b"UQ==\nabcde\n")
run.stdin.flush()
try:
    status = run.wait(timeout=10)
except subprocess.TimeoutExpired:
    run.stdin.write(b"\xff\xfe\n")
    run.stdin.close()
    status = run.wait()
sys.exit(status)
PY
check "--strict from a pipe: exit 1" test $? = 1
check "--strict from a pipe: stops reading at the failure" \
    test "$(cat "$work/errors")" = "vantok: line 2: Base64: Incorrect string format"
printf 'UQ==\n' | TMPDIR=$work/nosuch "$vantok" decrypt -k 37 --strict >"$work/out" 2>"$work/errors"
check "--strict keeps its results in \$TMPDIR" grep -qx "vantok: cannot make a temporary file in $work/nosuch: No such file or directory" "$work/errors"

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

# Options that do not go together are usage errors.
while IFS='|' read -r arguments message; do
    bash -c "exec '$vantok' $arguments" </dev/null >"$work/out" 2>"$work/errors"
    check "usage: $arguments: exit 2" test $? = 2
    check "usage: $arguments: says why" test "$(head -n 1 "$work/errors")" = "vantok: $message"
done <<'CASES'
encrypt -k 1 --column 2|--column needs --csv
encrypt -k 1 --csv|--csv needs at least one --column
encrypt -k 1 --csv --column 0|column numbers start at 1
encrypt -k 1 --csv --column 18446744073709551616|column number '18446744073709551616' is too large
encrypt -k 1 --csv --no-header --column 99999999999999999999|column number '99999999999999999999' is too large
encrypt -k 1 --csv --no-header --column name|column 'name': with --no-header, columns are given by number
encrypt -k 1 --csv -z --column 1|--null and --csv cannot be used together
encrypt -k 1 --csv --column 1 -t x|--text cannot be used with --csv
encrypt -k 1 -o '' -t x|an empty output file name
CASES

# Characters and results that cannot be converted: the character is named
# by its bytes, and quoted too when it is UTF-8 (so never a byte that is not).
"$vantok" encrypt -k 1 -t "a😀b" -t "$(printf 'a\xffb')" >"$work/out" 2>"$work/errors"
check "unrepresentable characters fail" test $? = 1
check "and are named" test "$(cat "$work/errors")" = \
'vantok: text 1: character "😀" (bytes F0 9F 98 80) at byte 2 cannot be converted from UTF-8 to CP949
vantok: text 2: character bytes FF at byte 2 cannot be converted from UTF-8 to CP949'
wrong=$("$vantok" encrypt -k 37 --charset raw -t "$(printf '\xff\xfe')")
"$vantok" decrypt -k 37 -t "$wrong" >"$work/out" 2>"$work/errors"
check "unshowable result fails" test $? = 1
check "and says why" test "$(cat "$work/errors")" = \
"vantok: text 1: the result's character bytes FF FE at byte 1 cannot be converted from CP949 to UTF-8 (wrong key?)"

# Character sets that cannot carry a text whole are refused before any input
# is read: those that encode text with zero bytes, which end a text for the
# library, and iconv's suffixes, which drop or replace characters.
zero_bytes="refused: it encodes text with zero bytes, and a text ends at its first zero byte"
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

# Input that cannot be read and output that cannot be written are reported,
# never taken for the end of the input or for success.
while IFS='|' read -r name redirection message; do
    bash -c "exec '$vantok' encrypt -k 1 $redirection" >"$work/out" 2>"$work/errors"
    check "$name exits 1" test $? = 1
    check "$name is reported" test "$(cat "$work/errors")" = "vantok: $message"
done <<'CASES'
input-is-a-folder|</tmp|cannot read the input: Is a directory
input-closed|<&-|cannot read the input: Bad file descriptor
output-full-texts|-t x >/dev/full|cannot write the output: No space left on device
output-closed|-t x >&-|cannot write the output: Bad file descriptor
help-full|--help >/dev/full|cannot write the output: No space left on device
version-closed|--version >&-|cannot write the output: Bad file descriptor
CASES
"$vantok" find-key --help >/dev/full 2>"$work/errors"
check "find-key help to a full output exits 1" test $? = 1
check "and is reported" test "$(cat "$work/errors")" = "vantok: cannot write the output: No space left on device"
# An input that standard output appends to would be read back for ever: it
# is refused as an input, and the file is left as it was.
while IFS='|' read -r name input message; do
    printf 'hello\n' >"$work/own"
    (cd "$work" && timeout 10 bash -c "exec '$vantok' encrypt -k 1 $input >>own") 2>"$work/errors"
    check "$name exits 1" test $? = 1
    check "$name is reported" test "$(cat "$work/errors")" = "vantok: $message"
    check "$name leaves the file as it was" test "$(cat "$work/own")" = hello
done <<'CASES'
input-appended-to|own|own: input file is output file
standard-input-appended-to|<own|standard input: input file is output file
CASES
seq 1 100000 | "$vantok" encrypt -k 1 >/dev/full 2>"$work/errors"
check "a filter's full output exits 1" test "${PIPESTATUS[1]}" = 1
check "and is reported" test "$(cat "$work/errors")" = "vantok: cannot write the output: No space left on device"

# A line that memory cannot hold stops the run with its number; the results
# before it are written. The lines are far longer than the limit allows to
# read (300 MB) or to convert (30 MB of text and its cipher text, 60 MB of
# cipher text and its bytes). AddressSanitizer reserves more address space
# than any such limit, so a build with it skips this.
# grep reads all of nm's output: with -q it could stop early, and pipefail
# would take nm's broken pipe for "not found".
if nm -D "$vantok" 2>/dev/null | grep __asan_init >/dev/null; then
    echo "skipped: the out-of-memory checks (the tool is built with AddressSanitizer)"
else
    while read -r command first result size; do
        name="$command stops at a $size MB line"
        { echo "$first"; head -c "${size}000000" /dev/zero | tr '\0' A; echo; echo "$first"; } |
            bash -c "ulimit -v 100000 && exec '$vantok' $command -k 1" >"$work/out" 2>"$work/errors"
        check "$name: exit 1" test "${PIPESTATUS[1]}" = 1
        check "$name: says where" test "$(cat "$work/errors")" = "vantok: line 2: out of memory; stopped here"
        check "$name: the line before is written" cmp -s "$work/out" <(echo "$result")
    done <<'CASES'
encrypt first ZsVLvXE= 30
encrypt first ZsVLvXE= 300
decrypt ZsVLvXE= first 60
CASES
fi

# A bad key is refused before any input is read: the input never ends here.
exec 3< <(exec sleep 30 2>/dev/null)
endless_input=$!
timeout 5 "$vantok" encrypt --key abc <&3 >"$work/out" 2>"$work/errors"
check "bad key exits 2 at once" test $? = 2
exec 3<&-
kill "$endless_input"
check "bad key message" grep -qx "vantok: invalid key 'abc': not a 32-bit integer" "$work/errors"
"$vantok" encrypt --key 2147483648 -t x >/dev/null 2>&1
check "key out of range" test $? = 2
"$vantok" frobnicate --key 1 >/dev/null 2>&1
check "unknown command" test $? = 2

# find-key: every key tried; the best is the one that made the texts, and
# decrypting with it gives the preview's text.
"$vantok" encrypt -k 4242 -t "고객 이름: 김철수, 주소: 서울특별시 강남구" \
    -t "Order 1234 shipped to Busan on 2023-03-15" >"$work/lost"
"$vantok" find-key <"$work/lost" >"$work/out" 2>"$work/errors"
check "find-key exits 0" test $? = 0
check "find-key ranks the key first" test "$(head -n 1 "$work/out" | cut -f 1)" = 4242
check "find-key lines are KEY, SCORE, PREVIEW, LINES READ" \
    bash -c "test -s '$work/out' && ! grep -vxP '\d+\t-?\d+\.\d\d\t[^\t]*\t\d+ of 2 lines' '$work/out'"
best=$(head -n 1 "$work/out" | cut -f 1)
check "the key decrypts to the preview" test \
    "$("$vantok" decrypt --key "$best" <"$work/lost" | head -n 1)" = "$(head -n 1 "$work/out" | cut -f 3)"
check "find-key --top" test "$("$vantok" find-key --top 1 "$work/lost" | wc -l)" = 1
check "find-key reads files and -" test \
    "$("$vantok" find-key --top 1 - "$work/lost" <"$work/lost" | cut -f 1)" = 4242
check "find-key --known" test "$("$vantok" find-key --known 고객 "$work/lost" | cut -f 1)" = 4242
"$vantok" find-key --json <"$work/lost" >"$work/json"
check "find-key --json" python3 -c '
import json, sys
result = json.load(open(sys.argv[1], encoding="utf-8"))
assert result["keys"][0]["key"] == 4242 and result["decimal_reading"] is None
assert result["keys"][0]["preview"].startswith("고객")' "$work/json"
# The score of a text worked out by hand, in half-points per byte: O 3,
# r 6, d 4, e 6, r 6, space 6, four digits 3 each, space 6, s 6, h 6, i 6,
# p 4, p 4, e 6, d 4 make 85 over 18 bytes, 2.36.
"$vantok" encrypt -k 4242 -t "Order 1234 shipped" >"$work/scored"
check "find-key's score of a known text" test "$("$vantok" find-key "$work/scored")" = $'4242\t2.36\tOrder 1234 shipped\t1 of 1 line'
"$vantok" find-key --json "$work/scored" >"$work/json"
check "find-key --json's score of a known text" python3 -c '
import json, sys
keys = json.load(open(sys.argv[1], encoding="utf-8"))["keys"]
assert [(k["key"], k["score"]) for k in keys] == [(4242, 2.36)], keys' "$work/json"
check "find-key UTF-8" bash -c "'$vantok' encrypt -k 777 --charset UTF-8 -t '바이트 그대로 저장된 텍스트입니다' |
    '$vantok' find-key --charset UTF-8 --top 1 | cut -f 1 | grep -qx 777"

# Control characters in a preview are shown, never written raw.
"$vantok" encrypt -k 99 -t "$(printf 'tab\there and a bell\a in the stored text')" |
    "$vantok" find-key --charset raw --top 3 >"$work/out"
check "find-key escapes control characters" grep -qF 'tab\there and a bell\x07 in' "$work/out"
check "find-key writes no control bytes" test "$(tr -d '\t\n' <"$work/out" | tr -d '[:print:]' | wc -c)" = 0

# Malformed lines are reported and left out; with none left, exit 2.
{ echo abcde; cat "$work/lost"; } | "$vantok" find-key --top 1 >"$work/out" 2>"$work/errors"
check "find-key leaves out a malformed line" test "$(cut -f 1 "$work/out")" = 4242
check "and names it" grep -qx "vantok: line 1: Base64: Incorrect string format; left out" "$work/errors"
printf 'abc\n' | "$vantok" find-key >/dev/null 2>"$work/errors"
check "find-key with no cipher text exits 2" test $? = 2
check "and says so" grep -qx "vantok: no cipher text to search" "$work/errors"

# Something that is not a cipher text of this format: no plausible key.
python3 -c 'import base64, random; random.seed(7); print(base64.b64encode(random.randbytes(120)).decode())' |
    "$vantok" find-key >"$work/out" 2>"$work/errors"
check "find-key without a plausible key exits 1" test $? = 1
check "and says so" grep -q "no key gives plausible text" "$work/errors"
check "and lists nothing" test ! -s "$work/out"

# Texts made with the key step's constants read as decimal numbers (8566,
# 12337) are recognised as such.
python3 -c '
import base64
def encipher(plain, key, multiplier=8566, increment=12337):
    out = bytearray()
    for p in plain:
        c = p ^ (key >> 8)
        out.append(c)
        key = ((key + c) * multiplier + increment) % 65536
    return base64.b64encode(bytes(out)).decode()
for text in ["고객 이름: 김철수, 주소: 서울특별시 강남구", "Order 1234 shipped to Busan on 2023-03-15"]:
    print(encipher(text.encode("cp949"), 31337))' >"$work/decimal"
"$vantok" find-key --json <"$work/decimal" >"$work/json" 2>"$work/errors"
check "find-key on the decimal reading exits 1" test $? = 1
cat >"$work/expected" <<'EOF'
vantok: these texts were made with a different key step than this build uses:
vantok: they fit the constants read as decimal numbers (multiplier 8566, increment
vantok: 12337; this build uses 0x0691 and 0x0813), with key 31337, which gives: 고객 이름: 김철수, 주소: 서울특별시 강남구
vantok: decrypt them with --constants decimal --key 31337
EOF
check "and says why, with both readings' constants, the key and the option" diff "$work/expected" "$work/errors"
check "find-key --json decimal_reading" python3 -c '
import json, sys
reading = json.load(open(sys.argv[1], encoding="utf-8"))["decimal_reading"]
assert (reading["key"], reading["multiplier"], reading["increment"]) == (31337, 8566, 12337), reading
assert reading["option"] == "--constants decimal", reading' "$work/json"
# --constants decimal reads them: find-key --known finds the key under it,
# and without it names the option (the core falls back to the decimal
# reading); decrypt gives the texts.
"$vantok" find-key --known 고객 <"$work/decimal" >"$work/out" 2>"$work/errors"
check "find-key --known on the decimal reading exits 1" test $? = 1
check "and names the option" grep -qx "vantok: decrypt them with --constants decimal --key 31337" "$work/errors"
check "find-key --constants decimal --known" \
    test "$("$vantok" find-key --constants decimal --known 고객 <"$work/decimal" | cut -f 1)" = 31337
check "find-key --constants decimal" \
    test "$("$vantok" find-key --constants decimal --top 1 <"$work/decimal" | cut -f 1)" = 31337
check "decrypt --constants decimal" test "$("$vantok" decrypt --constants decimal -k 31337 <"$work/decimal")" \
    = $'고객 이름: 김철수, 주소: 서울특별시 강남구\nOrder 1234 shipped to Busan on 2023-03-15'
for command in encrypt decrypt find-key; do
    [ "$command" = find-key ] && run=("$vantok" find-key) || run=("$vantok" "$command" -k 1)
    [ "$command" = find-key ] && help="vantok find-key" || help=vantok
    "${run[@]}" --constants octal </dev/null >/dev/null 2>"$work/errors"
    check "$command --constants octal is a usage error" test $? = 2
    check "$command names the words --constants takes" \
        grep -q "invalid --constants 'octal': must be 'hex' or 'decimal'" "$work/errors"
    check "$command points to its own help" grep -qx "Try '$help --help' for more information." "$work/errors"
done

# Both readings of the key step's constants against the cipher written out
# again apart from the library: each key of its table on all its texts, as
# lines of raw bytes, in both directions.
reference=$(dirname "$0")/../known_answers/reference_cipher.py
python3 "$reference" texts >"$work/known_texts"
for constants in hex decimal; do
    for key in $(python3 "$reference" keys); do
        python3 "$reference" encrypt $constants "$key" <"$work/known_texts" >"$work/expected"
        "$vantok" encrypt --charset raw --constants $constants -k "$key" <"$work/known_texts" >"$work/out"
        check "--constants $constants, key $key: encrypt gives the known answers" cmp "$work/expected" "$work/out"
        "$vantok" decrypt --charset raw --constants $constants -k "$key" <"$work/expected" >"$work/out"
        check "--constants $constants, key $key: decrypt gives the texts" cmp "$work/known_texts" "$work/out"
    done
done
# The default charset converts before the decimal reading enciphers.
check "--constants decimal with CP949" test "$("$vantok" encrypt --constants decimal -k 37 -t 김철수)" \
    = "$(printf '김철수\n' | iconv -f UTF-8 -t CP949 | python3 "$reference" encrypt decimal 37)"
check "--constants hex is the default" test "$("$vantok" encrypt --constants hex -k 37 -t 한국어)" = "x8RrtR5j"
"$vantok" find-key <"$work/lost" 2>"$work/errors" >/dev/null
check "the library's own texts do not fit the decimal reading" test ! -s "$work/errors"
"$vantok" find-key --charset latin1 <"$work/lost" >/dev/null 2>&1
check "find-key refuses a charset it has no text model for" test $? = 2
# -c is encrypt's and decrypt's --columns; find-key has none, and says
# where its character set goes.
"$vantok" find-key -c raw <"$work/lost" >"$work/out" 2>"$work/errors"
check "find-key -c is a usage error" test $? = 2
check "that points to --charset" diff - "$work/errors" <<'EOF'
vantok: find-key has no option -c: give the character set with --charset
Try 'vantok find-key --help' for more information.
EOF

# Help, version and the manual page.
# Each command's help, the same whichever way it is asked for.
while IFS='|' read -r command usage; do
    check "help $command" bash -c "'$vantok' help $command | grep -q '^Usage: vantok $usage'"
    check "$command --help is help $command" bash -c "cmp -s <('$vantok' $command --help) <('$vantok' help $command)"
done <<'CASES'
encrypt|encrypt --key N
decrypt|decrypt --key N
find-key|find-key
CASES
check "help names the commands" bash -c "'$vantok' help | grep -q '^  find-key '"
check "help is --help" bash -c "cmp -s <('$vantok' help) <('$vantok' --help)"
check "--help before the command" bash -c "cmp -s <('$vantok' --help decrypt) <('$vantok' help decrypt)"
check "help shows the migration example" bash -c "'$vantok' --help | grep -q 'vantok decrypt --key 37 --csv --column name'"
# Each command's help shows examples of that command only.
for command in encrypt decrypt; do
    "$vantok" help "$command" >"$work/out"
    check "help $command's examples are $command's" \
        bash -c "grep '^  vantok ' '$work/out' >'$work/examples' && ! grep -qv '^  vantok $command ' '$work/examples'"
done
"$vantok" help bogus >/dev/null 2>"$work/errors"
check "help of an unknown command exits 2" test $? = 2
check "and says so" grep -q "^vantok: unknown command 'bogus'" "$work/errors"
check "version" test "$("$vantok" --version)" = "vantok $version"
check "manual page" test -s "$prefix/share/man/man1/vantok.1.gz"
check "bash completion" test -s "$prefix/share/bash-completion/completions/vantok"
check "manual page reads" bash -c "man -l '$prefix/share/man/man1/vantok.1.gz' | grep -q 'FAILED LINES'"

# A cipher text with "=" in odd places: only the last group's third and
# fourth characters are padding. With key 37 these results hold no line
# break, so each is its byte count plus the line's end.
for row in "Zg=A 1" "Zm9= 2" "Zg==Zg== 4"; do
    read -r text count <<<"$row"
    check "padding: $text carries $count bytes" \
        test "$("$vantok" decrypt --charset raw -k 37 -t "$text" | wc -c)" = $((count + 1))
done

# Known cipher texts for keys with bit 15 set and keys beyond 16 bits, in
# the ways --key may be written, and for Hangul that code page 949 holds
# beyond EUC-KR (똠 8C 63, 뷁 94 EE, 햏 C1 64), in both directions.
while IFS='|' read -r key text cipher; do
    check "known: encrypt $key $text" test "$("$vantok" encrypt $key -t "$text")" = "$cipher"
    check "known: decrypt $key $cipher" test "$("$vantok" decrypt $key -t "$cipher")" = "$text"
done <<'CASES'
--key 32768|Hello, world|yMw+SNpnQ1/Gb73z
--key=65535|Hello, world|t9aZYxUQTXdG4hI2
-k -1|Hello, world|t9aZYxUQTXdG4hI2
-k305419896|Hello, world|HvKTvwWulwOYmxu8
--key=-32768|한국어|R4vJWaIk
-k +98304|한국어|R4vJWaIk
-k 2147483647|한국어|OKARDCoB
-k -2147483648|한국어|x/MFVm5Q
-k 37|똠방각하 뷁|jPGpksR/Vkrz6m8=
-k 65535|똠방각하 뷁|c5fuKq6v14+9nX8=
-k 305419896|햏|l9U=
-k 32768|Ab똠|wRlrPw==
CASES
# Many lines under one such key, converted together.
printf 'Hello, world\n한국어\nKim\nAb똠\n' >"$work/wide"
printf 'yMw+SNpnQ1/Gb73z\nR4vJWaIk\ny9SM\nwRlrPw==\n' >"$work/wide.known"
check "known: lines under key 32768" cmp -s <("$vantok" encrypt -k 32768 "$work/wide") "$work/wide.known"
check "known: lines back under key -32768" cmp -s <("$vantok" decrypt -k -32768 "$work/wide.known") "$work/wide"
# Keys that are no 32-bit integer, written in decimal, are refused.
while read -r key; do
    "$vantok" encrypt --key "$key" -t x >"$work/out" 2>"$work/errors"
    check "key $key: exit 2" test $? = 2
    check "key $key: says why" grep -qx "vantok: invalid key '$key': not a 32-bit integer" "$work/errors"
    check "key $key: writes nothing" test ! -s "$work/out"
done <<'CASES'
4294967295
-2147483649
0x8000
CASES

# A wrong key's result that holds a line break or a zero byte cannot be
# written as one line: it fails with its reason and its line is the marker,
# a single zero byte, so that the lines stay aligned. With --null a line
# break is a byte like any other; only the zero byte fails (an empty record).
# Under key 38, "a8ps" gives k LF ' and "RMA0" gives D NUL G (both were made
# with key 37).
printf 'SL+J4+s=\na8ps\nRMA0\nV1ORzvg=\n' >"$work/wrong"
"$vantok" decrypt -k 38 "$work/wrong" >"$work/out" 2>"$work/errors"
check "wrong key: exit 1" test $? = 1
check "wrong key: failed lines are zero bytes, aligned" cmp -s "$work/out" <(printf 'Hello\n\0\n\0\nWorld\n')
check "wrong key: each failure says why" test "$(cat "$work/errors")" = \
"vantok: $work/wrong: line 2: the result holds a line break, so it cannot be written as one line (wrong key?)
vantok: $work/wrong: line 3: the result holds a zero byte, so it would be cut short (wrong key?)"
"$vantok" decrypt -k 38 -t a8ps -t RMA0 >"$work/out" 2>"$work/errors"
check "wrong key, texts: exit 1" test $? = 1
check "wrong key, texts: a zero byte line each" cmp -s "$work/out" <(printf '\0\n\0\n')
tr '\n' '\0' <"$work/wrong" | "$vantok" decrypt -k 38 --null >"$work/out" 2>"$work/errors"
check "wrong key, --null: exit 1" test "${PIPESTATUS[1]}" = 1
check "wrong key, --null: the line break kept, the zero byte an empty record" \
    cmp -s "$work/out" <(printf "Hello\0k\n'\0\0World\0")
check "wrong key, --null: only the zero byte fails" test "$(cat "$work/errors")" = \
    "vantok: record 3: the result holds a zero byte, so it would be cut short (wrong key?)"

# A result ending in CR cannot be a line either: the CR would read back as
# part of a CR LF line break and be lost. With --null it is kept.
printf 'ab\r\0' | "$vantok" encrypt -k 37 --null >"$work/cr.enc"
tr '\0' '\n' <"$work/cr.enc" | "$vantok" decrypt -k 37 >"$work/out" 2>"$work/errors"
check "result ending in CR: exit 1" test "${PIPESTATUS[1]}" = 1
check "result ending in CR: its line is the marker" cmp -s "$work/out" <(printf '\0\n')
check "result ending in CR: reported" test "$(cat "$work/errors")" = \
    "vantok: line 1: the result ends with a carriage return, which would read back as part of the line break (wrong key?)"
check "result ending in CR: kept with --null" \
    cmp -s <("$vantok" decrypt -k 37 --null <"$work/cr.enc") <(printf 'ab\r\0')

# Encrypt refuses a line that decrypt could not give back as a line: one
# ending in CR (its CR would read back as part of a CR LF line break), or a
# text holding a line break. With --null both go through.
ends_in_cr="the text ends with a carriage return, so its result would not decrypt to one line: the CR would read back as part of the line break (use --null)"
while IFS='|' read -r name input output message; do
    printf "$input" | "$vantok" encrypt -k 37 >"$work/out" 2>"$work/errors"
    check "line $name: exit 1" test "${PIPESTATUS[1]}" = 1
    check "line $name: its line is the marker" cmp -s "$work/out" <(printf "$output")
    check "line $name: reported" test "$(cat "$work/errors")" = "vantok: ${message/TEXT/$ends_in_cr}"
done <<'CASES'
CR before CR LF|a\r\r\nQ\n|\0\r\nUQ==\n|line 1: TEXT
last line ending in CR|Q\nabc\rdef\r|UQ==\n\0\n|line 2: TEXT
CASES
"$vantok" encrypt -k 37 -t "$(printf 'a\nb')" >"$work/out" 2>"$work/errors"
check "a text holding a line break: exit 1" test $? = 1
check "a text holding a line break: reported" test "$(cat "$work/errors")" = \
    "vantok: text 1: the text holds a line break, so its result would not decrypt to one line (use --null)"
check "a text ending in CR goes through with --null" \
    cmp -s <(printf 'a\r\r\0' | "$vantok" encrypt -k 37 --null | "$vantok" decrypt -k 37 --null) <(printf 'a\r\r\0')

# A file with Windows line breaks, an empty line, Korean and an LF line
# among them: every result ends as its line did, and decrypting gives the
# file back byte for byte. A failed line's marker ends in CR LF too.
printf 'Hello, world\r\n한국어\r\n\r\nQ\nKim\r\n' >"$work/crlf"
"$vantok" encrypt -k 32768 "$work/crlf" >"$work/crlf.enc"
check "CR LF file: known cipher texts, each line break kept" \
    cmp -s "$work/crlf.enc" <(printf 'yMw+SNpnQ1/Gb73z\r\nR4vJWaIk\r\n\r\n0Q==\ny9SM\r\n')
check "CR LF file: round trip" cmp -s <("$vantok" decrypt -k 32768 "$work/crlf.enc") "$work/crlf"
printf 'x8RrtR5j\r\nabcde\r\nUQ==\r\n' | "$vantok" decrypt -k 37 >"$work/out" 2>"$work/errors"
check "CR LF failure: exit 1" test "${PIPESTATUS[1]}" = 1
check "CR LF failure: its marker keeps the line break" cmp -s "$work/out" <(printf '한국어\r\n\0\r\nQ\r\n')
check "CR LF failure: reported" test "$(cat "$work/errors")" = "vantok: line 2: Base64: Incorrect string format"

# The plain C locale counts as UTF-8 (its ASCII cannot hold Korean), for
# encrypt, decrypt and find-key alike.
for locale in C POSIX; do
    check "LC_ALL=$locale: encrypt reads UTF-8" test "$(LC_ALL=$locale "$vantok" encrypt -k 37 -t 한국어)" = x8RrtR5j
    check "LC_ALL=$locale: decrypt writes UTF-8" test "$(LC_ALL=$locale "$vantok" decrypt -k 37 -t x8RrtR5j)" = 한국어
    check "LC_ALL=$locale: lines" cmp -s <(LC_ALL=$locale "$vantok" encrypt -k 32768 "$work/wide") "$work/wide.known"
    check "LC_ALL=$locale: find-key reads --known and shows the text in UTF-8" \
        test "$(LC_ALL=$locale "$vantok" find-key --known 고객 --top 1 "$work/lost" | cut -f 1,3)" = \
        "4242	고객 이름: 김철수, 주소: 서울특별시 강남구"
done

# A line of 6,000 Hangul: its code page 949 bytes (14,000) and its UTF-8
# result (20,000) pass the character set converter's buffer several times.
printf '한국어 텍스트 %.0s' $(seq 1000) >"$work/long"
echo >>"$work/long"
"$vantok" encrypt -k 37 <"$work/long" >"$work/long.enc"
check "long line: its known cipher text" test "$(sha256sum <"$work/long.enc")" = \
    "8bede6aece20e7f4b91f2a97b8a44c9ac4740ea50af2ae7bc7874969eb20254f  -"
check "long line: decrypts whole" cmp -s <("$vantok" decrypt -k 37 <"$work/long.enc") "$work/long"

report
