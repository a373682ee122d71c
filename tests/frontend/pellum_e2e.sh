#!/usr/bin/env bash
# Starts the real Pellum in a real X server (Xvfb, with the twm window
# manager drawing frames) and uses it as a person would: types into the
# boxes, clicks the buttons, reads the boxes back through the clipboard, and
# checks the window's outer and client geometry. Pastes a long text through
# the clipboard and sees it round-trip whole. Saves two screenshots: the
# window after its first round trip (SCREENSHOT_FILE's name with
# "-round-trip" before ".png"), and with the message box a bad key brings
# (SCREENSHOT_FILE).
#
#   pellum_e2e.sh PELLUM_BINARY SCREENSHOT_FILE
set -euo pipefail

pellum=$1
screenshot=$2
work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Each helper program writes its errors to a log of its own; a failure shows
# the logs of the programs it concerns, and always Pellum's own.
fail() {  # message [log...]
    echo "FAIL: $1" >&2
    shift
    for log in "$@" "$work/pellum.log"; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log") (last 40 lines):" >&2
            tail -n 40 "$log" >&2
            echo >&2
        fi
    done
    exit 1
}
running() {  # pid name [log]: fails the test, showing the log, when the program has ended
    kill -0 "$1" 2>/dev/null || fail "$2 is not running" "${3:-}"
}

# The programs this test drives, each with the Debian package it comes in.
missing=""
for tool in Xvfb:xvfb twm:twm xdotool:xdotool xclip:xclip xwininfo:x11-utils import:imagemagick; do
    command -v "${tool%%:*}" >/dev/null || missing+=" ${tool#*:}"
done
[ -z "$missing" ] || fail "programs this test needs are missing: install the Debian packages$missing"

# A display of its own, picked by Xvfb (-displayfd): it skips every number
# whose lock file or socket is taken, the abstract socket that every root in
# this network namespace shares included, and writes the number it took once
# it accepts connections. A number picked here could be taken by another
# server before Xvfb starts. -noreset: a server that resets when its last
# client leaves refuses the connections that come during the reset, such as
# the next check's.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=($xvfb_pid)
display_wait=20
read_status=0
read -r -t "$display_wait" display <"$work/display" || read_status=$?
if [ "$read_status" -gt 128 ]; then
    fail "Xvfb gave no display number within $display_wait s" "$work/xvfb.log"
elif [ "$read_status" -ne 0 ] || [ -z "$display" ]; then  # the pipe closed: Xvfb ended
    xvfb_status=0
    wait "$xvfb_pid" || xvfb_status=$?
    fail "Xvfb ended with exit status $xvfb_status before it took connections" "$work/xvfb.log"
fi
export DISPLAY=":$display"
xwininfo -root >/dev/null 2>"$work/xwininfo.log" ||
    fail "Xvfb took no connection on display $DISPLAY" "$work/xvfb.log" "$work/xwininfo.log"

# The window manager: started once it has made its own windows on the root
# window, which it does after it has read its fonts and taken the screen.
twm -f /dev/null >"$work/twm.log" 2>&1 &
twm_pid=$!
pids+=($twm_pid)
root_children() { xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1/p'; }
for _ in $(seq 100); do
    running $twm_pid twm "$work/twm.log"
    [ "$(root_children)" -gt 0 ] && break
    sleep 0.1
done
[ "$(root_children)" -gt 0 ] || fail "twm made no window within 10 s" "$work/twm.log"
running $twm_pid twm "$work/twm.log"

"$pellum" >"$work/pellum.log" 2>&1 &
pellum_pid=$!
pids+=($pellum_pid)

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Form1$' | head -n 1)
[ -n "$window" ] || fail "no window named Form1"
running $pellum_pid Pellum
running $twm_pid twm "$work/twm.log"
sleep 0.5  # let the window manager settle the frame

# --- Geometry: the frame, borders included, is 544 x 336, placed at
# (225, 410) (twm puts the frame's inside edge at the requested point); the
# client area is what the frame leaves.
info() { xwininfo -id "$1" | sed -n "s/^ *$2: *//p"; }
frame=$(xwininfo -tree -id "$window" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
root=$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
[ "$frame" != "$root" ] || fail "the window has no frame: twm did not manage it" "$work/twm.log"
border=$(info "$frame" 'Border width')
outer="$(info "$frame" 'Absolute upper-left X'),$(info "$frame" 'Absolute upper-left Y') $(( $(info "$frame" Width) + 2 * border ))x$(( $(info "$frame" Height) + 2 * border ))"
client="$(info "$window" Width)x$(info "$window" Height)"
echo "outer frame: $outer, client area: $client"
[ "$outer" = "225,410 544x336" ] || fail "outer geometry is $outer"
[ "$client" != "544x336" ] || fail "the client area takes the whole outer size: no frame was subtracted"

# --- Acting on the window at its layout's client coordinates.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.2; }
type_into() {  # x y text: replaces the box's text
    click "$1" "$2"
    xdotool key --clearmodifiers ctrl+a BackSpace
    xdotool type --delay 30 "$3"
}
read_box() {  # x y: the box's text, copied to the clipboard
    click "$1" "$2"
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}
box_shows() {  # x y expected: reads the box until it shows the text, for up to 10 s
    local text
    for _ in $(seq 20); do
        text=$(read_box "$1" "$2")
        [ "$text" = "$3" ] && return 0
        sleep 0.5
    done
    echo "box at $1,$2 holds $(shown "$text"), not $(shown "$3")" >&2
    return 1
}
shown() {  # text: the text quoted, cut short with its length when it is long
    if [ ${#1} -le 80 ]; then echo "'$1'"; else echo "'${1:0:60}...' (${#1} characters)"; fi
}
edit1=(140 98); edit2=(148 138); edit3=(140 186); edit4=(260 58)
encode=(285 116); decode=(293 180)

type_into "${edit1[@]}" "Hello, world"
box_shows "${edit1[@]}" "Hello, world" || fail "typing into the input box"
click "${encode[@]}"
box_shows "${edit2[@]}" "SLbnft5SUxrFrg9/" || fail "encoding"
click "${decode[@]}"
box_shows "${edit3[@]}" "Hello, world" || fail "decoding"
echo "round trip: 'Hello, world' -> 'SLbnft5SUxrFrg9/' -> 'Hello, world'"
mkdir -p "$(dirname "$screenshot")"
import -window root "${screenshot%.png}-round-trip.png"

# A long text with Korean, pasted through the clipboard: at least 100,000
# bytes as the window sends it (code page 949, two bytes a syllable), far
# beyond any edit box's default length limit. It must pass whole both ways.
line='긴 글 한국어 텍스트 0123456789 a long text, '
line_bytes=$(printf '%s' "$line" | iconv -f UTF-8 -t CP949 | wc -c)
long=""
for _ in $(seq $(( (100000 + line_bytes - 1) / line_bytes ))); do long+=$line; done
long_bytes=$(printf '%s' "$long" | iconv -f UTF-8 -t CP949 | wc -c)
[ "$long_bytes" -ge 100000 ] || fail "the long text has only $long_bytes bytes"
printf '%s' "$long" >"$work/long.txt"
xclip -quiet -selection clipboard -t UTF8_STRING -i "$work/long.txt" >"$work/xclip.log" 2>&1 &
pids+=($!)
click "${edit1[@]}"
xdotool key --clearmodifiers ctrl+a ctrl+v
box_shows "${edit1[@]}" "$long" || fail "pasting $long_bytes bytes into the input box" "$work/xclip.log"
click "${encode[@]}"
cipher_length=$(( 4 * ((long_bytes + 2) / 3) ))
for _ in $(seq 20); do
    cipher=$(read_box "${edit2[@]}")
    [ ${#cipher} -eq "$cipher_length" ] && break
    sleep 0.5
done
[ ${#cipher} -eq "$cipher_length" ] ||
    fail "encoding $long_bytes bytes gave ${#cipher} characters, not $cipher_length"
click "${decode[@]}"
box_shows "${edit3[@]}" "$long" || fail "decoding the long text"
echo "long text: $long_bytes bytes -> $cipher_length characters -> the same $long_bytes bytes"

# A key that is not a number: a message box, and the decoded box keeps its text.
type_into "${edit4[@]}" "abc"
click "${decode[@]}"
box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Pellum$' | head -n 1)
[ -n "$box" ] || fail "no message box for the bad key"
import -window root "$screenshot"
xdotool key --clearmodifiers Return
sleep 0.3
box_shows "${edit3[@]}" "$long" || fail "the decoded box changed after the error"
kill -0 "$pellum_pid" || fail "Pellum ended after the error"
echo "bad key: message box shown, decoded box kept"
echo "screenshots: ${screenshot%.png}-round-trip.png, $screenshot"
echo "1 passed, 0 failed"
