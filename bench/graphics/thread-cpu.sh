#!/usr/bin/env bash
# Per-thread CPU of `skelvane-host play BUNDLE --editor` between 2.5 s and 12.5 s of a 13 s run, and the
# process's own figure. Usage: thread-cpu.sh HOST_TOOL BUNDLE [more play arguments]; DISPLAY as set (an
# Xvfb of your own). The data folder is a temporary one with the update check off.
# Each thread's time on a CPU comes from /proc/PID/task/TID/schedstat (nanoseconds), so that tenths of a
# per cent show; the main thread is the host's run loop with the editor. THREAD_CPU_SILENCE=1 plays four
# seconds of silence (16-bit stereo WAV at 48 kHz) instead of the test signal, so that the meters rest.
set -euo pipefail
host=$1; bundle=$2; shift 2
tmp=$(mktemp -d); mkdir -p "$tmp/Hollowmere/Shared"; touch "$tmp/Hollowmere/Shared/updates-off"
trap 'rm -rf "$tmp"' EXIT
if [[ ${THREAD_CPU_SILENCE:-} == 1 ]]; then
  le() { for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done; }
  bytes=$((48000 * 4 * 4))
  { printf RIFF; le $((36 + bytes)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 2 2; le 48000 4; le $((48000 * 4)) 4
    le 4 2; le 16 2; printf data; le $bytes 4; head -c $bytes /dev/zero; } > "$tmp/silence.wav"
  set -- --in "$tmp/silence.wav" "$@"
fi
XDG_DATA_HOME=$tmp HOME=$tmp "$host" play "$bundle" --editor --block 64 --seconds 13 "$@" > "$tmp/out" 2>&1 &
pid=$!
sleep 2.5
snap() { for t in /proc/$pid/task/*; do echo "$(basename "$t") $(cut -d' ' -f1 "$t/schedstat")"; done; }
snap | sort > "$tmp/a"; sleep 10; snap | sort > "$tmp/b"
# Nanoseconds on a CPU over 10 s: ns / 1e8 is the percentage of one core.
join "$tmp/a" "$tmp/b" | awk -v pid=$pid '{ d = ($3 - $2) / 1e8; if (d >= 0.05 || $1 == pid) printf "%s %.2f%%  ", ($1 == pid ? "main" : "thread " $1), d }'
wait $pid; echo; tail -1 "$tmp/out"
