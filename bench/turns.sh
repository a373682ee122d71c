# Sourced by the tool's timing scripts: runs the commands named in `order`
# (their command lines in the associative array `commands`) RUNS times,
# taking turns so that the machine's load falls on all of them alike, and
# leaves each one's median wall time, in seconds, in `medians`. Output goes
# to $work/out.
run_in_turns() {  # runs
    local run name start
    declare -gA times medians
    for ((run = 0; run < $1; ++run)); do
        for name in "${order[@]}"; do
            start=$EPOCHREALTIME
            ${commands[$name]} >"$work/out"
            times[$name]+="$(awk "BEGIN { print $EPOCHREALTIME - $start }") "
        done
    done
    for name in "${order[@]}"; do
        medians[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -g |
            awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    done
}
