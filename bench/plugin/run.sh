#!/usr/bin/env bash
# Times the whole plug-in through the project's host tool beside Debian's zam-plugins compressor: the
# same generated stereo signal at 48 kHz, 32-bit samples, pinned to one core, the configurations
# interleaved over several rounds, each round the median of the tool's five timed runs after its
# warm-up. Prints every round, then the medians over the rounds, their ratio, and the median of the
# rounds' own ratios (each Skelvane run against the ZamCompX2 run right after it).
#
# Usage: bench/plugin/run.sh [BUILD_DIR]
#   Without BUILD_DIR, configures and builds a Release tree in build-bench/ first.
# Environment: BENCH_CPU (the core to pin to; default the last one this shell may use),
#   BENCH_ROUNDS (default 5), BENCH_SECONDS (seconds of audio timed per round, default 60),
#   BENCH_BLOCK (frames per host block, default 64).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
zam=/usr/lib/vst3/ZamCompX2.vst3

if [ $# -ge 1 ]; then
  build="$(cd "$1" && pwd)"
else
  build="$root/build-bench"
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DSKELVANE_BUILD_TESTS=OFF -DSKELVANE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j8 --target Skelvane skelvane-host >/dev/null
fi
tool="$build/tools/skelvane-host"
bundle="$build/Skelvane.vst3"
for f in "$tool" "$bundle" "$zam"; do
  [ -e "$f" ] || { echo "run.sh: $f is missing (build Skelvane and skelvane-host; zam-plugins: tools/deps.sh)" >&2; exit 1; }
done
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ "$build_type" = Release ] || echo "run.sh: warning: $build is a ${build_type:-default} build, not Release" >&2

cpu="${BENCH_CPU:-$(taskset -cp $$ | awk '{print $NF}' | awk -F'[,-]' '{print $NF}')}"
rounds="${BENCH_ROUNDS:-5}"
seconds="${BENCH_SECONDS:-60}"
block="${BENCH_BLOCK:-64}"

# Nothing reaches the network or the user's home: a private data folder with the update check off.
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Hollowmere/Shared" && touch "$data/Hollowmere/Shared/updates-off"
export XDG_DATA_HOME="$data" HOME="$data"
unset HOLLOWMERE_UPDATES_URL

# Each Skelvane configuration is compared with the ZamCompX2 configuration named in compare_to; the two
# run one after the other in each round, so that a round's ratio compares runs of the same minute.
names=("Skelvane, defaults" "ZamCompX2, defaults" "Skelvane, Drive +12 dB, Peak Reduction 6"
  "ZamCompX2, Threshold -30 dB")
compare_to=(1 1 3 3)
arguments() {  # the tool's bundle and settings of configuration $1
  case $1 in
    0) args=("$bundle") ;;
    1) args=("$zam") ;;
    2) args=("$bundle" --set "Drive=12" --set "Peak Reduction=6") ;;
    3) args=("$zam" --set "Threshold=-30") ;;
  esac
}

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(uname -sr)"
echo "build: $build ($build_type)"
echo "pinned to core $cpu; 32-bit, 48000 Hz, stereo, $block-frame blocks; $rounds rounds of $seconds s of audio each"
declare -A results ratios ns_of
for ((r = 1; r <= rounds; r++)); do
  for i in "${!names[@]}"; do
    arguments "$i"
    out="$(taskset -c "$cpu" "$tool" bench "${args[@]}" --float32 --rate 48000 --block "$block" --seconds "$seconds")"
    ns="$(sed -n 's/^ns per frame: median \([0-9.]*\).*/\1/p' <<<"$out")"
    [ -n "$ns" ] || { echo "run.sh: no figure from: $out" >&2; exit 1; }
    printf 'round %d  %-42s %8.1f ns per frame\n' "$r" "${names[$i]}" "$ns"
    ns_of[$i]="$ns"
    results[$i]+="$ns "
    j="${compare_to[$i]}"
    [ "$j" -eq "$i" ] || continue
    k=$((i - 1))  # the Skelvane configuration just before its ZamCompX2 counterpart
    ratio="$(awk -v a="${ns_of[$k]}" -v b="$ns" 'BEGIN {printf "%.4f", a / b}')"
    printf 'round %d  %-42s %8.2fx\n' "$r" "ratio of the two" "$ratio"
    ratios[$k]+="$ratio "
  done
done

median() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
echo
printf "%-42s %14s %18s %-30s %s\n" "median over $rounds rounds" "ns per frame" "real-time factor" "   vs ZamCompX2" "median of round ratios"
for i in "${!names[@]}"; do
  ns="$(median "${results[$i]}")"
  j="${compare_to[$i]}"
  zam_ns="$(median "${results[$j]}")"
  awk -v name="${names[$i]}" -v ns="$ns" -v zam="$zam_ns" -v against="${names[$j]#ZamCompX2, }" \
    -v r="${ratios[$i]:+$(median "${ratios[$i]}")}" \
    'BEGIN {printf "%-42s %14.1f %18.0f %8.2fx %-20s%s\n", name, ns, 1e9 / (ns * 48000), ns / zam, "(" against ")",
            r == "" ? "" : sprintf(" %8.2fx", r)}'
done
