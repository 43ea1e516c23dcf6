#!/usr/bin/env bash
# Per-thread CPU of `skelvane-host play BUNDLE --editor` between 2.5 s and 12.5 s of a 13 s run, and the
# process's own figure. Usage: thread-cpu.sh HOST_TOOL BUNDLE [more play arguments]; DISPLAY as set (an
# Xvfb of your own). The data folder is a temporary one with the update check off.
set -euo pipefail
host=$1; bundle=$2; shift 2
tmp=$(mktemp -d); mkdir -p "$tmp/Hollowmere/Shared"; touch "$tmp/Hollowmere/Shared/updates-off"
trap 'rm -rf "$tmp"' EXIT
XDG_DATA_HOME=$tmp HOME=$tmp "$host" play "$bundle" --editor --block 64 --seconds 13 "$@" > "$tmp/out" 2>&1 &
pid=$!
sleep 2.5
snap() { for t in /proc/$pid/task/*; do echo "$(basename "$t") $(awk '{print $14+$15}' "$t/stat")"; done; }
snap | sort > "$tmp/a"; sleep 10; snap | sort > "$tmp/b"
# Clock ticks (100 a second) over 10 s: ticks / 10 is the percentage of one core.
join "$tmp/a" "$tmp/b" | awk -v pid=$pid '{ if ($3 - $2 > 0 || $1 == pid) printf "%s %.1f%%  ", ($1 == pid ? "main" : "thread " $1), ($3 - $2) / 10 }'
wait $pid; echo; tail -1 "$tmp/out"
