#!/usr/bin/env bash
# Builds the headless plug-in, the host tool and the factory bank, renders a short piece (about 35 s
# in A minor) through several factory programs, one MIDI file per part, mixes the parts into one WAV
# file and prints its path and the programs it used.
# usage: play.sh [OUTPUT-FOLDER]   (default: build/demo; the mix is demo.wav beside it)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck source=scripts/phrases.sh
source "$root/scripts/phrases.sh"
out="${1:-$root/build/demo}"

install_packages cmake g++ libx11-dev sox
# An existing build folder keeps its options; a new one is made without the unit tests and their framework.
configure=()
[[ -f "$root/build/CMakeCache.txt" ]] || configure=(-DBRELVOX_TESTS=OFF)
cmake -S "$root" -B "$root/build" "${configure[@]}" >/dev/null
cmake --build "$root/build" --target brelvox-headless vsthost factory_bank -j"$(nproc)" >/dev/null
host="$root/build/vsthost" plugin="$root/build/brelvox-headless.so" bank="$root/build/factory.mkzb"
mkdir -p "$out"

# The piece at 120 bpm, 480 ticks a quarter, a bar of 1920 ticks: Am F C G twice, two bars each, and
# a closing Am. Each part is written as a phrase (start tick, length, note, velocity per line).
bar=1920 beat=480
roots=(45 41 48 43)
chords=("57 60 64 69" "57 60 65 69" "55 60 64 67" "55 59 62 67")

pad() {
    local section chord note
    for section in 0 1; do
        for chord in 0 1 2 3; do
            for note in ${chords[chord]}; do echo "$(((section * 8 + chord * 2) * bar)) $((2 * bar)) $note 90"; done
        done
    done
    for note in ${chords[0]}; do echo "$((16 * bar)) $bar $note 90"; done
}

# Eighths on the chord's root from bar 2 on, with an octave jump on the fourth and eighth.
bass() {
    local b eighth root note
    for ((b = 2; b < 16; ++b)); do
        root=$((roots[(b / 2) % 4] - 12))
        for eighth in 0 1 2 3 4 5 6 7; do
            note=$root
            ((eighth == 3 || eighth == 7)) && note=$((root + 12))
            echo "$((b * bar + eighth * beat / 2)) 200 $note $((eighth % 2 ? 90 : 110))"
        done
    done
    echo "$((16 * bar)) $bar $((roots[0] - 12)) 110"
}

# hits FIRST-BAR LAST-BAR TICK...: one short hit at each tick of every bar in the range.
hits() {
    local first="$1" last="$2" b tick
    shift 2
    for ((b = first; b < last; ++b)); do
        for tick in "$@"; do echo "$((b * bar + tick)) 120 60 100"; done
    done
}

# A tune over the second time round: beat, length in eighths, note.
lead() {
    local start eighths note
    while read -r start eighths note; do
        echo "$((8 * bar + start * beat / 2)) $((eighths * beat / 2 - 20)) $note 100"
    done <<'TUNE'
0 2 76
2 1 74
3 1 72
4 2 71
6 2 72
8 6 69
14 2 72
16 2 77
18 1 76
19 1 74
20 2 72
22 2 69
24 6 72
30 2 74
32 3 76
35 1 79
36 2 76
38 2 74
40 6 72
46 2 71
48 2 74
50 1 71
51 1 74
52 4 79
56 8 76
TUNE
}

# Arpeggios on the chord's top notes in bars 4 to 7, an octave up.
bells() {
    local b note step
    for ((b = 4; b < 8; ++b)); do
        step=0
        for note in ${chords[(b / 2) % 4]}; do
            echo "$((b * bar + step * beat)) $beat $((note + 12)) 80"
            step=$((step + 1))
        done
    done
}

riser() { echo "$((6 * bar)) $((2 * bar)) 60 100"; }

kick() { hits 2 16 0 480 960 1440; }
snare() { hits 4 16 480 1440; }
hat() { hits 4 16 0 240 480 720 960 1200 1440 1680; }

# part NAME PROGRAM GAIN: renders a part on a program of the bank; the gain sets its place in the mix.
mix=() used=()
part() {
    local name="$1" program="$2" gain="$3"
    "$name" >"$out/$name.txt"
    phrase_midi "$out/$name.txt" "$out/$name.mid"
    "$host" render "$plugin" --midi "$out/$name.mid" --bank "$bank" --program "$program" --tail 2 \
        --out "$out/$name.wav" >/dev/null
    mix+=(-v "$gain" "$out/$name.wav")
    used+=("$name $program")
}
part pad 32 0.8
part bass 0 1.0
part kick 96 1.0
part snare 97 0.7
part hat 98 0.4
part lead 17 0.9
part bells 81 0.6
part riser 113 0.6
wav="$(dirname "$out")/demo.wav"
# Repeatable, so that the dither to 16 bits and with it the file are the same at every run.
sox -V1 -R -m "${mix[@]}" -b 16 "$wav" gain -n -1

names="$("$root/build/brelvox-patch" dump "$bank" | sed -n 's/^program \([0-9]*\) "\(.*\)"$/\1 \2/p')"
echo "$wav"
for entry in "${used[@]}"; do
    read -r name program <<<"$entry"
    echo "  $name: program $program $(awk -v p="$program" '$1 == p { $1 = ""; print substr($0, 2) }' <<<"$names")"
done
