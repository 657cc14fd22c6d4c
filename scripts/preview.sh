#!/usr/bin/env bash
# Renders every program of the factory bank on its group's phrase through `vsthost render --midi`, into
# a WAV file and a spectrogram PNG per program, so that the bank can be heard and seen without a DAW.
# usage: preview.sh [--bank FILE] [OUTPUT-FOLDER]   (default: build/factory.mkzb into build/preview)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
bank="$root/build/factory.mkzb" build_bank=1
if [[ "${1:-}" == --bank ]]; then
    bank="$(realpath "$2")" build_bank=0
    shift 2
fi
out="${1:-$root/build/preview}"

install_packages cmake g++ libx11-dev sox
targets=(brelvox-headless vsthost)
if [[ $build_bank -eq 1 ]]; then
    [[ -f "$root/sounds/factory_bank.txt" ]] || { echo "no sounds/factory_bank.txt; give a bank with --bank" >&2; exit 1; }
    targets+=(factory_bank)
fi
# An existing build folder keeps its options; a new one is made without the unit tests and their framework.
configure=()
[[ -f "$root/build/CMakeCache.txt" ]] || configure=(-DBRELVOX_TESTS=OFF)
cmake -S "$root" -B "$root/build" "${configure[@]}" >/dev/null
cmake --build "$root/build" --target "${targets[@]}" -j"$(nproc)" >/dev/null
host="$root/build/vsthost" plugin="$root/build/brelvox-headless.so"
mkdir -p "$out"
rm -f "$out/failures.txt"

# Each group plays its own phrase (sounds/phrases): basses low, leads a melody, pads held chords,
# percussion hits.
# shellcheck source=scripts/phrases.sh
source "$root/scripts/phrases.sh"
for phrase in "${group_phrases[@]}"; do phrase_midi "$root/sounds/phrases/$phrase.txt" "$out/$phrase.mid"; done

# The program names as hosts see them, from a copy of the plug-in with the bank beside it.
mkdir -p "$out/plugin"
cp "$plugin" "$out/plugin/"
cp "$bank" "$out/plugin/default.mkzb"
"$host" info "$out/plugin/$(basename "$plugin")" | sed -n 's/^program \([0-9]*\): "\(.*\)"$/\1 \2/p' >"$out/names.txt"
rm -rf "$out/plugin"

preview_program() {
    local number="$1" name="$2" file
    file="$out/$(printf '%03d' "$number")-$(tr 'A-Z' 'a-z' <<<"$name" | sed 's/[^a-z0-9]\{1,\}/-/g; s/^-//; s/-$//')"
    # Many renders at once each take long enough to show progress; only a failure's messages matter.
    "$host" render "$plugin" --midi "$out/$(phrase_of_program "$number").mid" --bank "$bank" --program "$number" --tail 2 \
        --out "$file.wav" >/dev/null 2>"$file.err" || { cat "$file.err" >&2; return 1; }
    rm -f "$file.err"
    sox -V1 "$file.wav" -n remix 1 spectrogram -x 800 -y 257 -z 100 -t "$number: $name" -o "$file.png"
}

# The programs go in parallel; each failure leaves a mark to count at the end.
jobs_at_once="$(nproc)"
while read -r number name; do
    { preview_program "$number" "$name" || echo "program $number failed" >>"$out/failures.txt"; } &
    while [[ $(jobs -rp | wc -l) -ge $jobs_at_once ]]; do wait -n || true; done
done <"$out/names.txt"
wait
if [[ -s "$out/failures.txt" ]]; then
    cat "$out/failures.txt" >&2
    exit 1
fi
echo "$(wc -l <"$out/names.txt") programs previewed in $out"
