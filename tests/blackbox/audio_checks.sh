#!/usr/bin/env bash
# Audio checks of a plug-in library driven through vsthost as a host drives it: pitch, transpose and
# bend, timed events, the two processing calls, blocks of no frames and repeatable output.
# usage: audio_checks.sh [--wine] VSTHOST PLUGIN WAVCHECK WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=()
[[ "${1:-}" == --wine ]] && { launcher=(wine); shift; }
[[ $# -eq 4 ]] || { echo "usage: audio_checks.sh [--wine] VSTHOST PLUGIN WAVCHECK WORKDIR" >&2; exit 2; }
host="$1" plugin="$2" wavcheck="$3" work="$4"
mkdir -p "$work"
source "$here/check_support.sh"

# pitch NAME EVENTS HZ: the first second of the render has its fundamental at HZ.
pitch() { render "$1" "$2" --frames 48000 && "$wavcheck" pitch "$work/$1.wav" "$3"; }
semitones() { awk "BEGIN { printf \"%.6f\", 440 * 2 ^ (($1) / 12) }"; }

# Events at 10, 5 and 5 in one block, in that order: note 60 and then all-notes-off at 5, note 64 at 10.
timed_order() {
    local events="0 0x90 57 100;10 0x90 64 100;5 0x90 60 100;5 0xB0 123 0"
    render order-base "0 0x90 57 100" --frames 4800 && render order-sorted "$events" --frames 4800 &&
        render order-arrival "$events" --frames 4800 --file-order &&
        "$wavcheck" same "$work/order-arrival.wav" "$work/order-sorted.wav" &&
        "$wavcheck" same "$work/order-arrival.wav" "$work/order-base.wav" --frames 5 &&
        "$wavcheck" silent "$work/order-arrival.wav" --from 5 --frames 5 &&
        "$wavcheck" sounds "$work/order-arrival.wav" --from 10 --frames 10
}

late_event() {
    render late "100 0x90 69 100" --frames 4800 && "$wavcheck" silent "$work/late.wav" --frames 100 &&
        "$wavcheck" sounds "$work/late.wav" --from 100 --frames 100
}

processing_calls() {
    local note="0 0x90 69 100"
    render replaced "$note" --frames 4800 --replacing --prefill 0.25 &&
        render accumulated "$note" --frames 4800 --accumulate --prefill 0.25 &&
        render announced "$note" --frames 4800 &&
        "$wavcheck" added "$work/accumulated.wav" "$work/replaced.wav" 0.25 &&
        "$wavcheck" same "$work/replaced.wav" "$work/announced.wav"
}

# The note reaches the plug-in with a request for no frames; it must sound at its frame in the next block.
empty_block() {
    local note="1000 0x90 69 100"
    render queued "$note" --frames 4800 --block 512 &&
        render queued-empty "$note" --frames 4800 --block 512 --empty-block-before 1000 &&
        "$wavcheck" same "$work/queued-empty.wav" "$work/queued.wav" &&
        "$wavcheck" silent "$work/queued-empty.wav" --frames 1000 &&
        "$wavcheck" sounds "$work/queued-empty.wav" --from 1000 --frames 100
}

fresh_instances() {
    local events
    events="$(sed 's/#.*//' "$here/heavy_patch.txt" "$here/agreement_phrase.txt" | grep . | tr '\n' ';')"
    render first "$events" && render second "$events" && "$wavcheck" same "$work/first.wav" "$work/second.wav"
}

expect a440 pitch a440 "0 0x90 69 100" 440
expect transpose-up-octave pitch transpose "0 param 73 0.6875;0 0x90 69 100" 880
expect bend-full-up pitch bend-up "0 0xE0 127 127;0 0x90 69 100" "$(semitones "(16383 / 8192 - 1) * 2")"
expect bend-full-down pitch bend-down "0 0xE0 0 0;0 0x90 69 100" "$(semitones -2)"
expect events-applied-in-frame-order timed_order
expect event-at-frame-100 late_event
expect process-adds-replacing-replaces processing_calls
expect empty-block-applies-no-events empty_block
expect fresh-instances-identical fresh_instances

echo "audio $(basename "$plugin"): $failures failure(s)"
[[ $failures -eq 0 ]]
