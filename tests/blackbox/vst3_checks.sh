#!/usr/bin/env bash
# The VST3 bundle rendered with vst3host sounds exactly as the VST 2 editor build rendered with
# vsthost: three event phrases and a MIDI file at blocks of 512, 64 and 100 frames, and with a default
# bank in the bundle; and its state comes back as it was saved, while a broken state is refused.
# usage: vst3_checks.sh [--wine] BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=() suffix="" library=so
if [[ "${1:-}" == --wine ]]; then
    launcher=(wine) suffix=.exe library=dll
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: vst3_checks.sh [--wine] BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
host="$build/vsthost$suffix"
source "$here/check_support.sh"

# vst3host ARGUMENTS...: as vsthost, through the VST3 host tool.
vst3host() { host="$build/vst3host$suffix" vsthost "$@"; }

# same_render NAME BLOCK INPUT-OPTION FILE: both formats render the input to the same samples.
same_render() {
    local name="$1" block="$2"
    vsthost render "$build/brelvox.$library" "$3" "$4" --out "$work/$name-vst.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    vst3host render "$build/brelvox.vst3" "$3" "$4" --out "$work/$name-vst3.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    cmp "$work/$name-vst.wav" "$work/$name-vst3.wav"
}

# A note, a bend, a program change, a second note, its end and All Notes Off, at 96 ticks a beat.
printf 'MThd\0\0\0\6\0\0\0\1\0\140MTrk\0\0\0\33\0\220\74\144\60\340\0\120\60\300\5\0\220\100\120\140\200\74\0\0\260\173\0\140\377\57\0' \
    >"$work/phrase.mid"
cat "$here/heavy_patch.txt" "$here/agreement_phrase.txt" >"$work/heavy.txt"
for block in 512 64 100; do
    for phrase in "$here/../../scripts/demo_phrase.txt" "$work/heavy.txt" "$here/lv2_phrase.txt"; do
        name="$(basename "$phrase" .txt)-$block"
        expect "vst3-same-as-vst-$name" same_render "$name" "$block" --events "$phrase"
    done
    expect "vst3-same-as-vst-midi-file-$block" same_render "midi-$block" "$block" --midi "$work/phrase.mid"
done

# Edited and renamed programs and the current program survive a save and a load.
state_round_trip() {
    vst3host render "$build/brelvox.vst3" --events "$here/lv2_phrase.txt" --out "$work/state-1.wav" \
        --state-out "$work/first.state" >/dev/null &&
        vst3host render "$build/brelvox.vst3" --events "$work/empty.txt" --frames 0 --out "$work/state-2.wav" \
            --state-in "$work/first.state" --state-out "$work/second.state" >/dev/null &&
        cmp "$work/first.state" "$work/second.state"
}
: >"$work/empty.txt"
expect "vst3-state-round-trip" state_round_trip

broken_state_refused() {
    head -c 100 "$work/first.state" >"$work/broken.state"
    ! vst3host render "$build/brelvox.vst3" --events "$work/empty.txt" --frames 0 --out "$work/broken.wav" \
        --state-in "$work/broken.state" >/dev/null
}
expect "vst3-broken-state-refused" broken_state_refused
# A bank in the bundle's Contents/Resources is its default bank, as default.mkzb beside the VST 2
# plug-in is that one's: both start with its programs and sound alike.
bank_in_resources() {
    mkdir -p "$work/vst" && cp "$build/brelvox.$library" "$build/factory.mkzb" "$work/vst/" &&
        mv "$work/vst/factory.mkzb" "$work/vst/default.mkzb" && cp -r "$build/brelvox.vst3" "$work/" &&
        mkdir -p "$work/brelvox.vst3/Contents/Resources" &&
        cp "$build/factory.mkzb" "$work/brelvox.vst3/Contents/Resources/default.mkzb" || return 1
    vsthost render "$work/vst/brelvox.$library" --events "$here/lv2_phrase.txt" --out "$work/bank-vst.wav" >/dev/null &&
        vst3host render "$work/brelvox.vst3" --events "$here/lv2_phrase.txt" --out "$work/bank-vst3.wav" >/dev/null &&
        cmp "$work/bank-vst.wav" "$work/bank-vst3.wav" && ! cmp -s "$work/bank-vst3.wav" "$work/lv2_phrase-512-vst3.wav"
}
[[ -f "$build/factory.mkzb" ]] && expect "vst3-bank-in-resources" bank_in_resources
[[ $failures -eq 0 ]]
