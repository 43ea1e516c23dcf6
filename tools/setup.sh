#!/usr/bin/env bash
# Builds and installs Skelvane.vst3 into ~/.vst3, then renders audio through the installed plug-in.
# Usage: tools/setup.sh [input.wav]   (without a file the host tool generates a test signal)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSKELVANE_BUILD_TESTS=OFF -DSKELVANE_BUILD_BENCH=OFF
cmake --build build -j"$(nproc)"
cmake --install build
out="${TMPDIR:-/tmp}/skelvane-render.wav"
# RA-DE with a moderate drive and its fastest attack, auto gain on: the peaks come out lower while the
# average level stays close to the input's.
args=(render "$HOME/.vst3/Skelvane.vst3" --out "$out" --set "Left Model=RA-DE" --set "RA-DE Drive=4"
      --set "RA-DE Attack=0" --set "Auto Gain=on")
[ $# -ge 1 ] && args+=(--in "$1")
# The demo never touches the network: the update check is switched off for this run's data folder.
data="$(mktemp -d)"; trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Hollowmere/Shared" && touch "$data/Hollowmere/Shared/updates-off"
XDG_DATA_HOME="$data" build/tools/skelvane-host "${args[@]}"
