#!/usr/bin/env bash
# Installs the Debian packages that building, testing and benchmarking need (only the missing ones).
set -euo pipefail
pkgs=(cmake g++ make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
      juce-modules-source-data libsndfile1-dev libcurl4-openssl-dev libssl-dev openssl locales
      libcairo2-dev libpixman-1-dev libfreetype-dev librsvg2-dev fonts-roboto-unhinted
      libharfbuzz-dev libfontconfig-dev libfribidi-dev fonts-dejavu-core fonts-wqy-microhei fonts-symbola
      fonts-tlwg-loma-ttf
      libx11-dev libxext-dev libxcomposite-dev libxtst-dev xvfb x11-apps imagemagick zam-plugins strace
      clang libclang-rt-14-dev llvm)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
# A decimal-comma locale for the tests that check that no text depends on the process locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd localedef -i de_DE -c -f UTF-8 de_DE.UTF-8 || echo "deps.sh: could not generate de_DE.UTF-8" >&2
fi
