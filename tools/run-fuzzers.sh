#!/usr/bin/env bash
# Runs the fuzz targets built in build-fuzz/ (see fuzz/README.md), each for SECONDS from a copy of its
# seed corpus, one after the other. Fails on the first finding and says where its input was kept.
# Usage: tools/run-fuzzers.sh SECONDS [TARGET ...]   (targets: the names in fuzz/corpus/)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:?usage: tools/run-fuzzers.sh SECONDS [TARGET ...]}"
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=($(ls fuzz/corpus))
work="$(mktemp -d "${TMPDIR:-/tmp}/skelvane-fuzz-XXXXXX")"
# The targets keep their data folders in memory where they can: the atomic file writes then cost
# no disk flushes, and the preset and update targets run many times faster.
data_tmp="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && data_tmp=/dev/shm
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/findings"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  if ! TMPDIR="$data_tmp" build-fuzz/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
       -artifact_prefix="$work/$t/findings/" "$work/$t/corpus" >"$work/$t/log" 2>&1; then
    tail -n 40 "$work/$t/log" >&2
    echo "run-fuzzers.sh: fuzz_$t found a fault; its input and log are in $work/$t" >&2
    exit 1
  fi
  echo "fuzz_$t: $(grep -E '^#[0-9]+.*DONE' "$work/$t/log" | tail -n 1)"
done
rm -rf "$work"
