#!/bin/bash
# Decrypt of two builds of libVantok.so, each loaded by decrypt_speed in a
# process of its own, the two taking turns RUNS times (default 7) on one
# processor, so that the machine's load falls on both alike. Prints, for each
# text size, each build's median speed, its spread (lowest and highest run)
# and the ratio of the medians. Sizes given after RUNS replace
# decrypt_speed's own.
#   bench/decrypt_turns.sh DECRYPT_SPEED OLD/libVantok.so NEW/libVantok.so [RUNS [SIZE...]]
set -euo pipefail
speed=$1 old=$2 new=$3 runs=${4:-7}
sizes=("${@:5}")
cpu=${VANTOK_BENCH_CPU:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both loaded from names of one length: the name's length moves the heap,
# and a 16-byte text's speed was seen to change fourfold with its place.
cp "$old" "$work/a.so"
cp "$new" "$work/b.so"
for ((run = 0; run < runs; ++run)); do
    taskset -c "$cpu" "$speed" "$work/a.so" "${sizes[@]}" >>"$work/old"
    taskset -c "$cpu" "$speed" "$work/b.so" "${sizes[@]}" >>"$work/new"
done
summary() {  # file: "size median low high" per size, in MB/s
    local size
    for size in $(cut -d' ' -f1 "$1" | sort -nu); do
        awk -v s="$size" '$1 == s { print $2 }' "$1" | sort -g |
            awk -v s="$size" '{ v[NR] = $1 }
                END { printf "%s %.0f %.0f %.0f\n", s, v[int((NR + 1) / 2)] / 1e6, v[1] / 1e6, v[NR] / 1e6 }'
    done
}
printf '%10s  %24s  %24s  %s\n' "bytes" "old MB/s (median low-high)" "new MB/s (median low-high)" "new/old"
join <(summary "$work/old") <(summary "$work/new") |
    awk '{ printf "%10s  %8s (%6s-%6s)  %8s (%6s-%6s)  %.2fx\n", $1, $2, $3, $4, $5, $6, $7, $5 / $2 }'
