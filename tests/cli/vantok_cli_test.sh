#!/usr/bin/env bash
# The installed vantok tool, used as a person or a script would.
#   vantok_cli_test.sh PREFIX
set -uo pipefail
prefix=$1
vantok=$prefix/bin/vantok
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
passed=0
failed=0

check() {  # name command...: the command must succeed
    local name=$1
    shift
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $name" >&2
    fi
}

# Arguments: one result per argument, one per line.
check "arguments" test "$("$vantok" encrypt --key 37 "Hello, world" 한국어)" = $'SLbnft5SUxrFrg9/\nx8RrtR5j'
# The default charset gives the window's cipher text for Korean (its code
# page 949 bytes C7 D1 B1 B9 BE EE); raw enciphers the UTF-8 bytes instead.
check "charset default" test "$("$vantok" encrypt -k 37 한국어)" = "x8RrtR5j"
check "decrypt to the locale" test "$("$vantok" decrypt -k 37 x8RrtR5j)" = "한국어"
raw=$("$vantok" encrypt -k 37 --charset raw 한국어)
check "charset raw differs" test "$raw" != "x8RrtR5j"
check "charset raw round trip" test "$("$vantok" decrypt -k 37 --charset raw "$raw")" = "한국어"
check "another charset" test "$("$vantok" encrypt -k 37 --charset UTF-8 한국어)" = "$raw"
check "keys alike mod 65536" test "$("$vantok" encrypt -k -65499 한국어)" = "x8RrtR5j"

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

# Characters and results that cannot be converted.
"$vantok" encrypt -k 1 "a😀b" >"$work/out" 2>"$work/errors"
check "unrepresentable character fails" test $? = 1
check "and is named" grep -q 'argument 1: character "😀"' "$work/errors"
wrong=$("$vantok" encrypt -k 37 --charset raw "$(printf '\xff\xfe')")
"$vantok" decrypt -k 37 "$wrong" >"$work/out" 2>"$work/errors"
check "unshowable result fails" test $? = 1
check "and says why" grep -q 'argument 1: the result .* cannot be converted from CP949' "$work/errors"

# A bad key is refused before any input is read: the input never ends here.
exec 3< <(exec sleep 30 2>/dev/null)
endless_input=$!
timeout 5 "$vantok" encrypt --key abc <&3 >"$work/out" 2>"$work/errors"
check "bad key exits 2 at once" test $? = 2
exec 3<&-
kill "$endless_input"
check "bad key message" grep -qx "vantok: invalid key 'abc': not a 32-bit integer" "$work/errors"
"$vantok" encrypt --key 2147483648 x >/dev/null 2>&1
check "key out of range" test $? = 2
"$vantok" frobnicate --key 1 >/dev/null 2>&1
check "unknown command" test $? = 2

# Help, version and the manual page.
check "help" bash -c "'$vantok' --help | grep -q '^Usage: vantok encrypt'"
check "version" test "$("$vantok" --version)" = "vantok 1.0.0.4"
check "manual page" test -s "$prefix/share/man/man1/vantok.1"
if command -v man >/dev/null; then
    check "manual page reads" bash -c "man -l '$prefix/share/man/man1/vantok.1' 2>/dev/null | grep -q 'FAILED LINES'"
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
