#!/usr/bin/env bash
# Renders of Standard MIDI Files built here: every note of the built-in patch, which sounds from its
# first frame and falls silent in its release, must start on the frame the file's ticks and tempo map
# give, rounded to the nearest (halves up). Malformed files are refused with their byte offset and
# leave no WAV file; --bank and --program change the sound.
# usage: midi_checks.sh [--wine] VSTHOST PLUGIN BANKGEN WAVCHECK WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=()
[[ "${1:-}" == --wine ]] && { launcher=(wine); shift; }
[[ $# -eq 5 ]] || { echo "usage: midi_checks.sh [--wine] VSTHOST PLUGIN BANKGEN WAVCHECK WORKDIR" >&2; exit 2; }
host="$1" plugin="$2" bankgen="$3" wavcheck="$4" work="$5"
rm -rf "$work"
mkdir -p "$work"
source "$here/check_support.sh"

# Byte helpers: each prints hexadecimal digits.
be32() { printf '%08x' "$1"; }
be16() { printf '%04x' "$1"; }
# A variable-length number: seven bits a byte, most significant first, the top bit on all but the last.
vlq() {
    local value=$1 out
    out="$(printf '%02x' $((value & 0x7F)))"
    for ((value >>= 7; value > 0; value >>= 7)); do out="$(printf '%02x' $((0x80 | (value & 0x7F))))$out"; done
    printf '%s' "$out"
}
chunk() { local body="${2// /}"; printf '%s%s%s' "$1" "$(be32 $((${#body} / 2)))" "$body"; }
# smf FILE FORMAT DIVISION TRACK...: writes a file of the given tracks, each in hexadecimal digits.
smf() {
    local file="$1" format="$2" division="$3" hex track
    shift 3
    hex="$(chunk 4d546864 "$(be16 "$format")$(be16 $#)$(be16 "$division")")"
    for track in "$@"; do hex+="$(chunk 4d54726b "$track")"; done
    write_hex "$file" "$hex"
}
write_hex() { printf "$(sed 's/[^0-9a-fA-F]//g; s/\(..\)/\\x\1/g' <<<"$2")" >"$1"; }
end_of_track="00ff2f00"
tempo_event() { printf '%sff5103%06x' "$(vlq "$1")" "$2"; }

# The tempo map of the file being built: ticks at which a tempo starts and the tempos, in
# microseconds per quarter note, the first at tick 0.
tempo_ticks=() tempos=()
# frame_at TICK DIVISION RATE: the frame nearest the tick's time, halves going to the later frame.
frame_at() {
    local tick=$1 division=$2 rate=$3 units=0 i
    for ((i = 0; i < ${#tempo_ticks[@]}; ++i)); do
        local from=${tempo_ticks[i]} to=$tick
        ((i + 1 < ${#tempo_ticks[@]} && tempo_ticks[i + 1] < tick)) && to=${tempo_ticks[i + 1]}
        ((from < to)) && units=$((units + tempos[i] * (to - from)))
    done
    local per_second=$((division * 1000000))
    echo $(((2 * units * rate + per_second) / (2 * per_second)))
}

# onsets_match NAME RATE DIVISION TICK...: the render's onsets lie on the frames of the ticks.
onsets_match() {
    local name="$1" rate="$2" division="$3" frames="" tick
    shift 3
    for tick in "$@"; do frames+="${frames:+,}$(frame_at "$tick" "$division" "$rate")"; done
    "$wavcheck" onsets "$work/$name.wav" "$frames"
}

render_midi() {
    local name="$1"
    shift
    vsthost render "$plugin" --midi "$work/$name.mid" --out "$work/$name.wav" "$@" >"$work/$name.out" ||
        { echo "render $name failed:"; cat "$work/$name.out" "$work/stderr.txt"; return 1; }
}

# Format 0 at 96 ticks per quarter: notes 8 ticks long with running status and note-offs as
# velocity 0, text, system exclusive and time-signature events between them, and tempo changes
# mid-file, on the same ticks as notes. Every event after a meta or system exclusive event gives
# its status again, as the format asks.
format0_ticks=(0 48 96 144 200 260 300 333 390)
tempo_ticks=(0 144 300) tempos=(500000 350000 612345)
track="$(tempo_event 0 500000)00ff010474657374 00903c64 083c00 284064 084000 284364 084300"
track+="00f00543100010f7 $(tempo_event 40 350000) 00903e64 083e00 00ff580404021808"
track+="30904164 084100 344564 084500 $(tempo_event 32 612345) 00904864 084800 194a64 084a00 314c64 084c00"
track+="$end_of_track"
smf "$work/format0.mid" 0 96 "$track"
expect format0-renders render_midi format0 --rate 44100 --block 100
expect format0-onsets-on-their-frames onsets_match format0 44100 96 "${format0_ticks[@]}"

# Format 1 at 480 ticks per quarter: a tempo track changing tempo twice and two note tracks whose
# notes alternate in time, the second with running status throughout.
tempo_ticks=(0 960 1920) tempos=(500000 400000 600000)
tempo_track="$(tempo_event 0 500000)$(tempo_event 960 400000)$(tempo_event 960 600000)$end_of_track"
first_track="" second_track="00ff0305766f696365" last=0
for tick in 0 720 1440 2160; do
    first_track+="$(vlq $((tick - last)))903c64$(vlq 60)803c40"
    last=$((tick + 60))
done
first_track+="$end_of_track"
last=0
for tick in 361 1083 1799 2521; do
    second_track+="$(vlq $((tick - last)))$([[ $tick -eq 361 ]] && echo 91)4364$(vlq 60)4300"
    last=$((tick + 60))
done
second_track+="$end_of_track"
smf "$work/format1.mid" 1 480 "$tempo_track" "$first_track" "$second_track"
expect format1-renders render_midi format1 --rate 44100 --block 64 --tail 0.5
expect format1-onsets-on-their-frames onsets_match format1 44100 480 0 361 720 1083 1440 1799 2160 2521
# The tail follows the last event, the end of the second track at tick 2581.
expect format1-tail-after-the-last-event grep -q "^rendered $(($(frame_at 2581 480 44100) + 22050)) frames" \
    "$work/format1.out"

# More events in one block than one event list holds: 5000 controller changes a tick apart, then a
# note, all inside one block of 8192 frames. At 30000 ticks a quarter of 500000 microseconds a tick
# lasts 0.8 frames, so the note at tick 5000 must sound from frame 4000.
track="00b00140"
for ((i = 1; i < 5000; ++i)); do track+="010140"; done
track+="01903c64 $(vlq 192)803c40 $end_of_track"
smf "$work/dense.mid" 0 30000 "$track"
expect dense-renders render_midi dense --block 8192
expect dense-note-after-5000-events-on-its-frame "$wavcheck" onsets "$work/dense.wav" 4000

# A bank beside a copy of the plug-in: its program 0 and 5 sound unlike the built-in patch and
# each other, and the copy leaves nothing behind.
bank_differs() {
    mkdir -p "$work/tmp"
    "$bankgen" "$work/bank.mkzb" >/dev/null &&
        TMPDIR="$work/tmp" render_midi format0 --out "$work/bank0.wav" --bank "$work/bank.mkzb" &&
        TMPDIR="$work/tmp" render_midi format0 --out "$work/bank5.wav" --bank "$work/bank.mkzb" --program 5 &&
        render_midi format0 --out "$work/square.wav" &&
        differ "$work/bank0.wav" "$work/square.wav" && differ "$work/bank5.wav" "$work/bank0.wav" &&
        { [[ ${#launcher[@]} -gt 0 ]] || [[ -z "$(ls -A "$work/tmp")" ]]; }
}
expect bank-and-program-change-the-sound bank_differs

# refused NAME OFFSET HEX: the file is refused with its byte offset, a non-zero exit and no WAV.
refused() {
    local name="$1" offset="$2"
    write_hex "$work/$name.mid" "$3"
    rm -f "$work/$name.wav"
    if vsthost render "$plugin" --midi "$work/$name.mid" --out "$work/$name.wav" >/dev/null; then
        echo "accepted"
        return 1
    fi
    cat "$work/stderr.txt"
    grep -q "$name.mid: byte $offset: " "$work/stderr.txt" && [[ ! -e "$work/$name.wav" ]]
}
header="$(chunk 4d546864 000000010060)"
while read -r name offset hex; do
    expect "refuses-$name" refused "$name" "$offset" "$hex"
done <<EOF
chunk-length-past-the-end 18 $header 4d54726b00000010 00903c64 $end_of_track
running-status-without-status 23 $header 4d54726b00000008 003c6400 $end_of_track
number-longer-than-four-bytes 22 $header 4d54726b0000000c 8180808000 903c64 $end_of_track
event-past-its-chunk 25 $header 4d54726b00000003 00903c 64 $end_of_track
truncated-header 4 4d546864 00000006 0000
EOF
missing_file() {
    ! vsthost render "$plugin" --midi "$work/absent.mid" --out "$work/absent.wav" && [[ ! -e "$work/absent.wav" ]]
}
expect refuses-a-missing-file missing_file

echo "midi renders $(basename "$plugin"): $failures failure(s)"
[[ $failures -eq 0 ]]
