#!/usr/bin/env bash
# Fuzzes the protocol loop for a chosen time:
#   bash scripts/fuzz.sh [seconds (default 600)] [workers (default 2)] [classic|plus]
# Builds the libFuzzer target with clang (preset fuzz, build/fuzz), then fuzzes with the
# seeds of tests/fuzz_corpus (the classic engine, the default) or of
# tests/plus/fuzz_corpus and tests/fuzz_corpus (Zelvora Plus). New inputs
# collect in build/fuzz/corpus (build/fuzz/plus_corpus); inputs that fail a
# check are written to fuzz/artifacts/ (crash-*, timeout-*, ...; Plus's with
# the prefix plus-). Turn each into a regression case: fix the fault, then
# copy the input to tests/fuzz_corpus/regression_<what>.txt (Plus:
# tests/plus/fuzz_corpus/), where the corpus replay test runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
workers=${2:-2}
engine=${3:-classic}
case "$engine" in
  classic) target=zelvora_fuzz corpus=build/fuzz/corpus prefix=fuzz/artifacts/
    seeds=(tests/fuzz_corpus) dicts=fuzz/protocol.dict ;;
  plus) target=zelvora_plus_fuzz corpus=build/fuzz/plus_corpus prefix=fuzz/artifacts/plus-
    seeds=(tests/plus/fuzz_corpus tests/fuzz_corpus) dicts=build/fuzz/plus.dict ;;
  *) echo "unknown engine $engine: classic or plus"; exit 2 ;;
esac

bash scripts/install-deps.sh --fuzz

cmake --preset fuzz
cmake --build --preset fuzz -j "${ZELVORA_JOBS:-$workers}" --target "$target"

mkdir -p "$corpus" fuzz/artifacts
# libFuzzer takes one dictionary: Plus's words and the shared ones together.
[ "$engine" = plus ] && cat fuzz/protocol.dict fuzz/plus_protocol.dict > build/fuzz/plus.dict
# -fork keeps fuzzing after a failing input and gathers the workers' coverage;
# a single input never takes seconds, so a timeout is a finding too.
before=$(ls fuzz/artifacts | wc -l)
build/fuzz/fuzz/"$target" -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -dict="$dicts" -artifact_prefix="$prefix" \
  "$corpus" "${seeds[@]}"
after=$(ls fuzz/artifacts | wc -l)
if [ "$after" -gt "$before" ]; then
  echo "$((after - before)) new failing inputs in fuzz/artifacts/:"
  ls -t fuzz/artifacts | head -n $((after - before))
  exit 1
fi
echo "no failing input"
