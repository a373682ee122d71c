#!/usr/bin/env bash
# Runs Pellum.exe under Wine in an X server of the test's own (Xvfb) and
# drives it with pellum_driver.exe, which sits beside it with Vantok.dll.
# The Wine prefix gets what a Korean Windows has: the layout's font, MS Sans
# Serif, is replaced by NanumGothic (fonts-nanum), which has Hangul, so the
# Korean labels show; and Wine draws the windows' frames itself, as there is
# no window manager. Saves a screenshot of the window after a Korean round
# trip to SCREENSHOT_FILE.
#
#   pellum_wine_test.sh WINE_PREFIX DRIVER_EXE SCREENSHOT_FILE
set -euo pipefail

export WINEPREFIX=$1 WINEDEBUG=-all
driver=$2
screenshot=$3
work=$(mktemp -d)
pids=()
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {  # message [log...]
    echo "FAIL: $1" >&2
    shift
    for log in "$@"; do
        if [ -s "$log" ]; then
            echo "--- $(basename "$log") (last 40 lines):" >&2
            tail -n 40 "$log" >&2
        fi
    done
    exit 1
}

missing=""
for tool in wine:wine Xvfb:xvfb xwininfo:x11-utils import:imagemagick fc-list:fontconfig; do
    command -v "${tool%%:*}" >/dev/null || missing+=" ${tool#*:}"
done
[ -z "$missing" ] || fail "programs this test needs are missing: install the Debian packages$missing"
fc-list : family | tr , '\n' | grep -qx "NanumGothic" ||
    fail "the font NanumGothic is not installed: install the Debian package fonts-nanum"

# A display of its own, as the Linux window's test takes one: Xvfb picks a
# free number and writes it once it accepts connections.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
pids+=($xvfb_pid)
read_status=0
read -r -t 20 display <"$work/display" || read_status=$?
if [ "$read_status" -gt 128 ]; then
    fail "Xvfb gave no display number within 20 s" "$work/xvfb.log"
elif [ "$read_status" -ne 0 ] || [ -z "$display" ]; then
    xvfb_status=0
    wait "$xvfb_pid" || xvfb_status=$?
    fail "Xvfb ended with exit status $xvfb_status before it took connections" "$work/xvfb.log"
fi
export DISPLAY=":$display"
xwininfo -root >/dev/null 2>"$work/xwininfo.log" ||
    fail "Xvfb took no connection on display $DISPLAY" "$work/xvfb.log" "$work/xwininfo.log"

for setting in 'HKCU\Software\Wine\Fonts\Replacements|MS Sans Serif|NanumGothic' \
               'HKCU\Software\Wine\X11 Driver|Decorated|N'; do
    IFS='|' read -r key value data <<<"$setting"
    wine reg add "$key" /v "$value" /d "$data" /f >"$work/reg.log" 2>&1 ||
        fail "wine reg add $key /v $value failed" "$work/reg.log"
done

# The driver creates the ready file when the window shows a Korean round
# trip, and goes on once the screenshot is taken and the file deleted.
ready=$work/ready
wine "$driver" "Z:$ready" >"$work/driver.log" 2>&1 &
driver_pid=$!
pids+=($driver_pid)
for _ in $(seq 600); do
    [ -e "$ready" ] || kill -0 "$driver_pid" 2>/dev/null || break
    if [ -e "$ready" ]; then
        mkdir -p "$(dirname "$screenshot")"
        # The window's outer frame: 544x336 at 225,410.
        import -window root -crop 544x336+225+410 +repage "$screenshot" 2>"$work/import.log" ||
            fail "import could not take the screenshot" "$work/import.log"
        rm "$ready"
        break
    fi
    sleep 0.1
done
driver_status=0
wait "$driver_pid" || driver_status=$?
cat "$work/driver.log" >&2
[ "$driver_status" -eq 0 ] || fail "pellum_driver.exe ended with exit status $driver_status"
[ -s "$screenshot" ] || fail "no screenshot was taken"
echo "Pellum.exe passed under Wine; screenshot: $screenshot"
