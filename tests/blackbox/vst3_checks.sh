#!/usr/bin/env bash
# The VST3 bundle rendered with vst3host sounds exactly as the VST 2 editor build rendered with
# vsthost: three event phrases and a MIDI file at blocks of 512, 64 and 100 frames, and with a default
# bank in the bundle; and its state comes back as it was saved, while a broken state is refused.
# usage: vst3_checks.sh [--wine] BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/front_checks.sh" "$@"

# vst3host ARGUMENTS...: as vsthost, through the VST3 host tool.
vst3host() { host="$build/vst3host$suffix" vsthost "$@"; }

same_renders vst3 vst3host "$build/brelvox.vst3"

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
