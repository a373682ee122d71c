#!/usr/bin/env bash
# No program or library, in the build tree or installed, looks for libraries
# in a folder that depends on where it is started from: every entry of every
# run path (DT_RUNPATH and DT_RPATH) is an absolute folder or starts with
# $ORIGIN. The loader reads an empty entry as the current folder and a
# relative one from it, so a program started from a folder holding a
# libVantok.so or libQt6Core.so.6 of someone else's would load that.
#   run_paths_test.sh FOLDER -- PROGRAM...
# Checks every ELF program and shared library under FOLDER. Each PROGRAM
# must be among them and have a run path, so that the check never passes by
# having read nothing.
set -uo pipefail
folder=$1
shift
[ "${1:-}" = "--" ] && shift
programs=("$@")
export LC_ALL=C

# The run paths of an ELF file, one a line, with nothing for a file that has
# none or is not a program or shared library.
run_paths() {
    readelf -d -W "$1" 2>/dev/null |
        sed -n 's/^ *0x[0-9a-f]* (\(RUNPATH\|RPATH\)) *Library r[a-z]*path: \[\(.*\)\]$/\2/p'
}

is_program_or_library() {
    [ "$(head -c 4 "$1" 2>/dev/null)" = $'\x7fELF' ] &&
        readelf -h "$1" 2>/dev/null | grep -Eq '^ *Type: *(EXEC|DYN) '
}

# Prints one line for each entry of FILE's run paths that is empty or
# relative; prints nothing when every entry is sound.
bad_entries() {
    local file=$1 paths rest entry
    while IFS= read -r paths; do
        rest=$paths
        while :; do
            entry=${rest%%:*}
            case $entry in
                '') echo "$file: run path '$paths' has an empty entry (the current folder)" ;;
                /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
                *) echo "$file: run path '$paths' has the relative entry '$entry'" ;;
            esac
            [[ $rest == *:* ]] || break
            rest=${rest#*:}
        done
    done < <(run_paths "$file")
}

# Checks every program and library under a folder; prints the bad entries
# and how many files it read.
check_folder() {
    local file checked=0
    while IFS= read -r -d '' file; do
        is_program_or_library "$file" || continue
        checked=$((checked + 1))
        bad_entries "$file"
    done < <(find "$1" -type f ! -name '*.o' -print0)
    echo "checked $checked"
}

failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=$((failed + 1))
}

# The check itself finds what it is for: a program linked with an empty
# and a relative entry, next to one linked with sound entries.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo 'int main(void) { return 0; }' >"$work/main.c"
if ! cc -o "$work/bad" "$work/main.c" -Wl,-rpath,'$ORIGIN::lib' ||
    ! cc -o "$work/good" "$work/main.c" -Wl,-rpath,'$ORIGIN:$ORIGIN/../lib:/opt/lib'; then
    fail "cannot link the check's own sample programs"
fi
expected="$work/bad: run path '\$ORIGIN::lib' has an empty entry (the current folder)
$work/bad: run path '\$ORIGIN::lib' has the relative entry 'lib'
checked 2"
found=$(check_folder "$work" | sort)
[ "$found" = "$(sort <<<"$expected")" ] || fail "the check of sample programs found:"$'\n'"$found"

report=$(check_folder "$folder")
count=${report##*checked }
bad=$(grep -v '^checked ' <<<"$report" | uniq)
if [ -n "$bad" ]; then
    fail "empty or relative run path entries:"$'\n'"$bad"
fi
for program in "${programs[@]}"; do
    if [ ! -f "$program" ] || ! is_program_or_library "$program"; then
        fail "$program is not a program"
    elif [ -z "$(run_paths "$program")" ]; then
        fail "$program has no run path"
    else
        case $program in "$folder"/*) ;; *) fail "$program is not under $folder" ;; esac
    fi
done

echo "$count programs and libraries checked under $folder, $failed failures"
[ "$failed" -eq 0 ]
