#!/usr/bin/env bash
# The bash completion, run as bash-completion runs it: the words typed so
# far in, the candidates out.
set -uo pipefail
vantok=$1
completion=$2
source "$(dirname "$0")/checks.sh"
framework=/usr/share/bash-completion/bash_completion
[ -r "$framework" ] || { echo "$framework is missing (package bash-completion)" >&2; exit 1; }
source "$framework"
source "$completion"
# The command completed is the built one.
PATH=$(dirname "$vantok"):$PATH
touch "$work/export.csv"

# Completes the line `vantok <words>` (the last word is being typed) and
# prints the candidates, one a line.
complete_line() {
    [ $# -gt 0 ] || set -- ''
    COMP_WORDS=(vantok "$@")
    COMP_CWORD=$(($# ))
    COMP_LINE="vantok $*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _vantok vantok "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}"
}

# Whether the candidates for `words` include each of `wanted` (a|b|c).
offers() {
    local wanted=$1
    shift
    local got
    got=$(complete_line "$@")
    local item
    IFS='|' read -ra items <<<"$wanted"
    for item in "${items[@]}"; do
        grep -qxF -- "$item" <<<"$got" || { echo "'vantok $*' does not offer '$item': $got" >&2; return 1; }
    done
}

while IFS='#' read -r name wanted words; do
    # shellcheck disable=SC2086 # the words are split on purpose
    check "$name" offers "$wanted" $words
done <<'CASES'
commands#encrypt|decrypt|find-key|help#
commands by prefix#decrypt#de
help's commands#find-key#help f
decrypt's options#--csv|--column|--charset#decrypt --c
more of decrypt's options#--output|--quiet|--null|--strict#decrypt --
find-key's options#--known|--json#find-key --
charsets from iconv#CP949#encrypt --charset CP9
charsets from iconv#UTF-8#encrypt --charset UTF-
raw bytes#raw#decrypt --charset r
the files' encoding#CP949#encrypt --encoding CP9
the key step's readings#decimal#decrypt --constants d
find-key's text models#EUC-KR#find-key --charset E
CASES
check "file names" offers "$work/export.csv" decrypt --csv "$work/exp"
check "no options of other commands" bash -c "! grep -qx -- '--json' <<<'$(complete_line decrypt --)'"
report
