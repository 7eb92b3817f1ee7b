#!/usr/bin/env bash
# Fuzzes the protocol loop for a chosen time:
#   bash scripts/fuzz.sh [seconds (default 600)] [workers (default 2)]
# Builds the libFuzzer target with clang (build/fuzz), then fuzzes with the
# seeds of tests/fuzz_corpus. New inputs collect in build/fuzz/corpus; inputs
# that fail a check are written to fuzz/artifacts/ (crash-*, timeout-*, ...).
# Turn each into a regression case: fix the fault, then copy the input to
# tests/fuzz_corpus/regression_<what>.txt, where the corpus replay test runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
workers=${2:-2}

bash scripts/install-deps.sh --fuzz

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DZELVORA_FUZZ=ON
cmake --build build/fuzz -j "$workers" --target zelvora_fuzz

mkdir -p build/fuzz/corpus fuzz/artifacts
# -fork keeps fuzzing after a failing input and gathers the workers' coverage;
# a single input never takes seconds, so a timeout is a finding too.
before=$(ls fuzz/artifacts | wc -l)
build/fuzz/fuzz/zelvora_fuzz -fork="$workers" -ignore_crashes=1 -ignore_timeouts=1 \
  -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2048 \
  -dict=fuzz/protocol.dict -artifact_prefix=fuzz/artifacts/ \
  build/fuzz/corpus tests/fuzz_corpus
after=$(ls fuzz/artifacts | wc -l)
if [ "$after" -gt "$before" ]; then
  echo "$((after - before)) new failing inputs in fuzz/artifacts/:"
  ls -t fuzz/artifacts | head -n $((after - before))
  exit 1
fi
echo "no failing input"
