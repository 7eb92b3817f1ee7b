#!/usr/bin/env bash
# Measures the stack of the deepest search: a position full of open fours for
# both sides under a turn limit of 6 s, where the search follows fours to its
# depth limit of 35.
#   bash tools/stack_depth.sh          frame sizes and the smallest stack that works
#   bash tools/stack_depth.sh --gdb    also the stack pointer at every level (slow: minutes)
# Builds build/stack: the release build with symbols and -fstack-usage.
set -euo pipefail
cd "$(dirname "$0")/.."

session=tools/stack_depth_session.txt
cmake -S . -B build/stack -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELVORA_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-g -fstack-usage" >/dev/null
cmake --build build/stack --target pbrain-zelvora -j 2 >/dev/null
engine=build/stack/pbrain-zelvora

echo "== frames of the search (bytes, from -fstack-usage)"
find build/stack -name '*.su' -exec cat {} + | grep -E '[ :](MinMax|SearchNode|ExpandNode|AnalysePosition)\(' |
  awk -F'\t' '{ sub(/^.*:[0-9]+:[0-9]+:/, "", $1); print $2 "\t" $1 }'

runs_with() { # stack limit in KiB
  [ "$(bash -c "ulimit -s $1; $engine <$session" 2>/dev/null | tr -d '\r' | tail -1)" != OK ]
}
echo "== smallest main-thread stack on which the deepest search answers (ulimit -s)"
low=64
high=8192
runs_with $high || { echo "fails even with $high KiB"; exit 1; }
while [ $((high - low)) -gt 4 ]; do
  mid=$(((low + high) / 2))
  if runs_with $mid; then high=$mid; else low=$mid; fi
done
echo "$high KiB (fails at $low KiB)"

if [ "${1:-}" = "--gdb" ]; then
  echo "== stack pointer at every search level (gdb)"
  SESSION=$session gdb -batch -x tools/stack_levels.py $engine 2>/dev/null |
    grep -E '^(deepest|bytes|ProtocolLoop)'
fi
