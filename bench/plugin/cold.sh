#!/usr/bin/env bash
# The audio thread's CPU while `skelvane-host play BUNDLE --block 64` plays in real time without the
# editor: the host's audio thread sleeps until each block is due, so every block meets the plug-in's code
# and data cold. Takes the bundles in turn over several rounds; per run, the busiest thread other than
# the main one (the audio thread) between 2.5 s and 12.5 s of a 13 s run, from
# /proc/PID/task/TID/schedstat (nanoseconds on a CPU), and the process's own figure. Ends with each
# bundle's median over the rounds.
#
# Usage: bench/plugin/cold.sh HOST_TOOL BUNDLE... Environment: COLD_ROUNDS (default 5).
# The data folder is a temporary one with the update check off; nothing reaches the network or home.
set -euo pipefail
host=$1; shift
rounds="${COLD_ROUNDS:-5}"
tmp=$(mktemp -d); mkdir -p "$tmp/Hollowmere/Shared"; touch "$tmp/Hollowmere/Shared/updates-off"
trap 'rm -rf "$tmp"' EXIT
unset HOLLOWMERE_UPDATES_URL

run() {  # prints "AUDIO_THREAD_PERCENT PROCESS_PERCENT" for bundle $1
  XDG_DATA_HOME=$tmp HOME=$tmp "$host" play "$1" --block 64 --seconds 13 > "$tmp/out" 2>&1 &
  local pid=$!
  sleep 2.5
  snap() { for t in /proc/$pid/task/*; do echo "$(basename "$t") $(cut -d' ' -f1 "$t/schedstat")"; done; }
  snap | sort > "$tmp/a"; sleep 10; snap | sort > "$tmp/b"
  local audio
  audio=$(join "$tmp/a" "$tmp/b" | awk -v pid=$pid '$1 != pid { d = ($3 - $2) / 1e8; if (d > m) m = d } END { printf "%.2f", m }')
  wait $pid
  echo "$audio $(sed -n 's/.*, \([0-9.]*\) % of one core.*/\1/p' "$tmp/out")"
}

median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

declare -A audio process
for ((r = 1; r <= rounds; r++)); do
  for b in "$@"; do
    read -r a p <<<"$(run "$b")"
    printf 'round %d  %-50s audio thread %5.2f %%  process %5s %%\n' "$r" "$b" "$a" "$p"
    audio[$b]+="$a "; process[$b]+="$p "
  done
done
for b in "$@"; do
  printf 'median  %-50s audio thread %5.2f %%  process %5s %%   (audio: %s)\n' "$b" "$(median "${audio[$b]}")" \
    "$(median "${process[$b]}")" "${audio[$b]}"
done
