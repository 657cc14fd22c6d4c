#!/usr/bin/env bash
# Builds the headless plug-in and the host tool, renders a short phrase through the plug-in and
# prints the path of the WAV file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"

install_packages cmake g++ libx11-dev
cmake -S "$root" -B "$root/build" -DBRELVOX_TESTS=OFF >/dev/null
cmake --build "$root/build" --target brelvox-headless vsthost -j"$(nproc)" >/dev/null
"$root/build/vsthost" render "$root/build/brelvox-headless.so" --events "$root/scripts/demo_phrase.txt" \
    --out "$root/build/demo.wav" >/dev/null
echo "$root/build/demo.wav"
