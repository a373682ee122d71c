#!/usr/bin/env bash
# The progress line, run under a pseudo-terminal made by script(1): shown on
# standard error when it is a terminal and a run lasts more than a second,
# erased before messages and at the end, never shown with --quiet, when
# standard error is not a terminal or when the results themselves go to the
# terminal; and the results are the same bytes either way.
set -uo pipefail
vantok=$1
source "$(dirname "$0")/checks.sh"
command -v script >/dev/null || { echo "script(1) is missing (package bsdutils)" >&2; exit 1; }

# Writes `count` lines to the FIFO $work/in, a fifth of a second apart, so
# that a run reading it lasts more than a second. Line 7 is `bad` when given.
slow_input() {
    local count=$1 bad=${2:-}
    rm -f "$work/in"
    mkfifo "$work/in"
    (for i in $(seq "$count"); do
        if [ "$i" = 7 ] && [ -n "$bad" ]; then echo "$bad"; else echo "SLbnft5SUxrFrg9/"; fi
        sleep 0.2
    done) >"$work/in" &
}

# Runs a shell command with a pseudo-terminal as its standard error (and
# standard output, unless the command redirects it); what reached the
# terminal is left in $work/tty.
on_terminal() {
    script -qfec "$1" "$work/tty" >/dev/null
}

erase=$'\r\e[K'

# encrypt and decrypt: progress while it runs, nothing of it at the end.
slow_input 8
on_terminal "'$vantok' decrypt -k 37 --charset raw '$work/in' -o '$work/shown.txt'"
check "progress is shown" grep -aq '[0-9] records, [0-9.]* [kMG]*B, ' "$work/tty"
check "progress is erased at the end" bash -c "[[ \$(tail -c 200 '$work/tty') == *'$erase'*'Script done'* ]]"
slow_input 8
"$vantok" decrypt -k 37 --charset raw "$work/in" -o "$work/piped.txt" 2>"$work/errors"
check "no progress when standard error is not a terminal" test ! -s "$work/errors"
check "the same results either way" cmp -s "$work/shown.txt" "$work/piped.txt"

# Whether progress is drawn follows standard error alone: not standard
# input or standard output, which are terminals here as well.
slow_input 8
on_terminal "'$vantok' decrypt -k 37 --charset raw '$work/in' -o '$work/out.txt' 2>'$work/errors'"
check "none when only standard input and output are terminals" \
    bash -c "test ! -s '$work/errors' && ! grep -aq ' records, ' '$work/tty'"
slow_input 8
on_terminal "'$vantok' decrypt -k 37 --charset raw <'$work/in' >'$work/out.txt'"
check "drawn when only standard error is a terminal" grep -aq '[0-9] records, ' "$work/tty"

# On a narrow terminal each line fits in its width less one column, so
# that none wraps and leaves a stale line behind at each redraw.
slow_input 8
on_terminal "stty cols 20 && '$vantok' decrypt -k 37 --charset raw '$work/in' -o '$work/out.txt'"
check "lines fit a terminal 20 columns wide" python3 -c '
import re, sys
drawn = [line for line in open(sys.argv[1], "rb").read().decode().split("\r") if " records" in line]
assert drawn, "no progress drawn"
for line in drawn:
    line = line.replace("\x1b[K", "")
    assert len(line) <= 19, repr(line)' "$work/tty"

slow_input 8
on_terminal "'$vantok' decrypt -k 37 --charset raw --quiet '$work/in' > '$work/quiet.txt'"
check "--quiet shows none" bash -c "! grep -aq ' records, ' '$work/tty'"
check "--quiet gives the same results" cmp -s "$work/quiet.txt" "$work/piped.txt"

slow_input 8
on_terminal "'$vantok' decrypt -k 37 --charset raw '$work/in'"
check "none when the results go to the terminal" bash -c "! grep -aq ' records, ' '$work/tty'"

# A message after the progress line starts on a line of its own.
slow_input 8 'abc'
on_terminal "'$vantok' decrypt -k 37 --charset raw '$work/in' > '$work/out.txt'"
check "a message erases the progress line first" grep -aqF "${erase}vantok: $work/in: line 7: Base64" "$work/tty"

# find-key counts the lines it reads.
slow_input 8
on_terminal "'$vantok' find-key --charset raw --top 1 '$work/in' > '$work/keys.txt'"
check "find-key shows progress" grep -aq '[0-9] lines, ' "$work/tty"
check "find-key erases it" bash -c "[[ \$(tail -c 200 '$work/tty') == *'$erase'*'Script done'* ]]"
check "find-key finds the key" grep -q '^37	' "$work/keys.txt"

report
