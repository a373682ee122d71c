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
encrypt's thread count#--jobs#encrypt --j
decrypt's thread count#--jobs#decrypt --j
find-key's thread count#--jobs#find-key --j
charsets from iconv#CP949#encrypt --charset CP9
charsets from iconv#UTF-8#encrypt --charset UTF-
raw bytes#raw#decrypt --charset r
the files' encoding#CP949#encrypt --encoding CP9
the key step's readings#decimal#decrypt --constants d
find-key's text models#EUC-KR#find-key --charset E
find-key's raw bytes#raw#find-key --charset r
CASES
check "file names" offers "$work/export.csv" decrypt --csv "$work/exp"
check "no options of other commands" bash -c "! grep -qx -- '--json' <<<'$(complete_line decrypt --)'"

# Every long option a command's help lists in its option lines is offered.
help_options() {  # command: its long options, as its help lists them
    vantok "$1" --help | sed -nE 's/^ +(-[[:alnum:]], )?(--[[:alnum:]-]+).*/\2/p'
}
for command in encrypt decrypt find-key; do
    check "$command's options from its help" \
        offers "$(help_options "$command" | paste -sd '|')" "$command" --
done

# Each option once, whatever the help's text says about it.
for command in encrypt decrypt find-key; do
    check "$command's options offered once each" \
        test -z "$(complete_line "$command" -- | sort | uniq -d)"
done

# Exactly the character sets the tool takes: of the names iconv lists that
# start as typed, those a run accepts, and no other. CP933 and IBM037
# (EBCDIC), UTF-16, UTF-7 and ISO-2022-KR are among the ones it refuses.
accepts() {  # option name: whether encrypt takes the character set `name`
    printf 'A\n' | vantok encrypt -k 1 "$1" "$2" >/dev/null 2>&1
}
takes_exactly() {  # option typed...: the candidates are the names accepted
    local option=$1 typed=$2 name expected=''
    for name in $( (echo raw; iconv -l | sed 's,//$,,') | grep -- "^$typed"); do
        accepts "$option" "$name" && expected+="$name"$'\n'
    done
    local got
    got=$(complete_line encrypt "$option" "$typed" | sort)
    [ "$got" = "$(printf '%s' "$expected" | sort)" ] ||
        { echo "encrypt $option $typed offers: $got; the tool takes: $expected" >&2; return 1; }
}
for typed in CP93 IBM03 UTF- ISO-2022 r; do
    check "--charset $typed: the sets the tool takes" takes_exactly --charset "$typed"
    check "--encoding $typed: the sets the tool takes" takes_exactly --encoding "$typed"
done
# find-key: each name offered searches; -c is no option of find-key, and
# encrypt's -c names columns, which only the file knows.
for name in $(complete_line find-key --charset ''); do
    vantok encrypt -k 5 --charset raw -t 'plain text' | vantok find-key --charset "$name" >/dev/null 2>&1
    check "find-key --charset $name is taken" test $? != 2
done
check "find-key's -c offers nothing" test -z "$(complete_line find-key -c '')"
check "encrypt's -c offers nothing" test -z "$(complete_line encrypt --csv -c '')"
report
