# The tool tests' tally, sourced by each script: check runs one command that
# must succeed and counts it; report prints the counts as the last line and
# fails when any check failed.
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
