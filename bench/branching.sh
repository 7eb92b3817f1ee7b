#!/bin/sh
# The effective branching factor of Zelvora Plus's search over the bench
# positions: each position's nodes to depth D over its nodes to depth D-1
# (each count takes in the shallower iterations and the root's threat
# searches), as the geometric and the arithmetic mean over the positions
# that search at D-1, and the ratio of the totals.
#   sh bench/branching.sh ./build/release/bench/zelvora-bench 8
set -eu
bench=$1
depth=$2
before=$(mktemp)
after=$(mktemp)
trap 'rm -f "$before" "$after"' EXIT
"$bench" --plus --depth $((depth - 1)) | awk '/^p[0-9]/ {print $1, $3}' >"$before"
"$bench" --plus --depth "$depth" | awk '/^p[0-9]/ {print $1, $3}' >"$after"
join "$before" "$after" | awk -v d="$depth" '
    $2 > 0 { r = $3 / $2; logs += log(r); sum += r; n++; a += $2; b += $3 }
    END {
        printf "depth %d over %d positions: geometric mean %.3f, mean %.3f, ", d, n, exp(logs / n), sum / n
        printf "totals %d -> %d, ratio %.3f\n", a, b, b / a
    }'
