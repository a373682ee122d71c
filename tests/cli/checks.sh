# What the tool tests share, sourced by each script: a scratch folder,
# $work, removed when the script ends; one locale; and the tally: check runs
# one command that must succeed and counts it, report prints the counts as
# the last line and fails when any check failed; run_section runs one of a
# script's sections, the functions named section_NAME, and reports.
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

report() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}

run_section() {  # name: runs the function section_NAME, then report
    if ! declare -F "section_$1" >/dev/null; then
        echo "unknown section '$1'" >&2
        exit 2
    fi
    "section_$1"
    report
}
