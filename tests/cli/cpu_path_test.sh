#!/usr/bin/env bash
# VANTOK_CPU: each path this processor can run gives the same cipher texts
# of a Korean file (converted to code page 949 on the way) as the scalar
# path, and the same file back; a name of no path, and a path the processor
# cannot run, are refused before anything is read.
#   cpu_path_test.sh VANTOK SET...   (the build's instruction sets, scalar
#   among them, the vector ones in the order of their speed)
set -uo pipefail
vantok=$1
shift
paths=(scalar)
for set in "$@"; do
    [ "$set" = scalar ] || paths+=("$set")
done
source "$(dirname "$0")/checks.sh"

# Korean and English lines, long and short, so that the vector passes meet
# whole blocks, and a line with a two-byte character they leave to the loop.
{
    for i in $(seq 1 200); do
        echo "김민준 $i 서울 강남구 테헤란로 $i (Minjun Kim)"
        echo "jiho.park$i@example.com"
        printf '%s\n' "$(printf '부산 해운대구 해안로 %.0s' $(seq 1 $((i % 9))))"
    done
    echo "± 한국어 ·"
} >"$work/korean.txt"
VANTOK_CPU=scalar "$vantok" encrypt --key 37 "$work/korean.txt" >"$work/scalar" 2>"$work/errors"
check "the scalar path encrypts the file" test $? = 0 -a -s "$work/scalar" -a ! -s "$work/errors"
for path in "${paths[@]:1}"; do
    VANTOK_CPU=$path "$vantok" encrypt --key 37 "$work/korean.txt" >"$work/$path" 2>"$work/errors"
    status=$?
    if [ $status = 2 ] && grep -q "^vantok: VANTOK_CPU=$path: this processor cannot run the $path path: it lacks " "$work/errors"; then
        echo "this processor cannot run the $path path: not checked" >&2
        continue
    fi
    check "$path encrypts as scalar" cmp -s "$work/$path" "$work/scalar"
    VANTOK_CPU=$path "$vantok" decrypt --key 37 "$work/$path" >"$work/back"
    check "$path decrypts the file back" cmp -s "$work/back" "$work/korean.txt"
done

VANTOK_CPU=sse9 "$vantok" encrypt --key 37 "$work/korean.txt" >"$work/out" 2>"$work/errors"
check "an unknown path exits 2" test $? = 2
all=$(IFS=,; echo "${paths[*]}")
check "an unknown path is named" test "$(cat "$work/errors")" = \
    "vantok: VANTOK_CPU=sse9: no such path; the paths are ${all//,/, }"
check "an unknown path writes nothing" test ! -s "$work/out"
report
