#!/usr/bin/env bash
# vantok find-key on the dumps tests/cli/cipher_dumps.py makes (stray lines,
# keys taking turns, repeated values, many distinct lines, one long line),
# with two builds of the tool taking turns, so that the machine's load
# falls on both alike: for each, the key and lines it reports, and the
# median of RUNS runs' wall time, CPU time (user + system) and peak memory.
#   bench/find_key_dumps.sh BEFORE_VANTOK AFTER_VANTOK [RUNS]
# The dumps are made with AFTER_VANTOK's encrypt, in a temporary folder; a run
# is stopped after 60 s (its time then shows as 60 s or so, and no key).
set -euo pipefail
before=$1
after=$2
runs=${3:-3}
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dumps=$here/../tests/cli/cipher_dumps.py

# name|kind|lines|charset|find-key options
cases=(
    "stray random line first|random-first|201|CP949|"
    "stray line of another key last|other-key-last|201|CP949|"
    "stray line of another key last, UTF-8|other-key-last|201|UTF-8|"
    "keys 1111 and 2222 taking turns|two-keys|200|CP949|"
    "keys 1111 and 2222 taking turns, UTF-8|two-keys|200|UTF-8|"
    "a tenth random|tenth-random|2000|CP949|"
    "a tenth under other keys|tenth-other-keys|2000|CP949|"
    "500 copies of one value|one-value|500|CP949|"
    "2,000 copies of one value|one-value|2000|CP949|"
    "2,000 copies of one value, UTF-8|one-value|2000|UTF-8|"
    "3,000 lines of 3 names|three-names|3000|CP949|"
    "1,000,000 lines of 3 names|three-names|1000000|CP949|"
    "100,000 distinct lines|one-key|100000|CP949|"
    "100,000 distinct lines, UTF-8|one-key|100000|UTF-8|"
    "1,000,000 distinct lines, --jobs 1|one-key|1000000|CP949|--jobs 1"
    "1,000,000 distinct lines, --jobs 2|one-key|1000000|CP949|--jobs 2"
    "one line of 50 MB|long-line|37500000|CP949|"
)

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '| dump | build | keys found (lines read) | wall | CPU | peak memory |\n|---|---|---|--:|--:|--:|\n'
for entry in "${cases[@]}"; do
    IFS='|' read -r name kind lines charset options <<<"$entry"
    python3 "$dumps" "$after" "$kind" "$lines" --charset "$charset" >"$work/dump"
    declare -A wall=() cpu=() memory=() found=()
    for ((run = 0; run < runs; ++run)); do
        for build in before after; do
            tool=${!build}
            # The build before --jobs takes no such option: it runs on one thread.
            [ "$build" = before ] && run_options="" || run_options=$options
            /usr/bin/time --quiet -o "$work/time" -f '%e %U %S %M' timeout 60 "$tool" find-key --quiet --charset "$charset" \
                $run_options "$work/dump" >"$work/out" 2>/dev/null || true
            read -r e u s m <"$work/time" || true
            wall[$build]+="$e "
            cpu[$build]+="$(awk "BEGIN { print $u + $s }") "
            memory[$build]+="$m "
            found[$build]=$(awk -F '\t' '{ printf "%s%s", (NR > 1 ? ", " : ""), $1 (NF > 3 ? " (" $4 ")" : "") }' "$work/out")
        done
    done
    for build in before after; do
        printf '| %s | %s | %s | %s s | %s s | %s MB |\n' "$name" "$build" "${found[$build]:-none}" \
            "$(tr ' ' '\n' <<<"${wall[$build]}" | grep . | median)" \
            "$(tr ' ' '\n' <<<"${cpu[$build]}" | grep . | median)" \
            "$(tr ' ' '\n' <<<"${memory[$build]}" | grep . | median | awk '{ printf "%.0f", $1 / 1000 }')"
    done
    unset wall cpu memory found
done
