# shellcheck shell=bash
# Sourced: the phrases of sounds/phrases as Standard MIDI Files, and which phrase each factory
# program is heard on. A phrase file holds lines "start-tick length-in-ticks note velocity" at
# 120 bpm and 480 ticks a quarter; lines starting with # are comments.

# The phrase of each group of sixteen programs, in program order.
group_phrases=(basses leads pads keys sustained bells percussion effects)

# phrase_of_program N: the name of the phrase program N is heard on.
phrase_of_program() { echo "${group_phrases[$((($1 & 127) / 16))]}"; }

# A MIDI variable-length quantity in hex.
midi_vlq() {
    local value=$1 bytes
    bytes="$(printf '%02x' $((value & 0x7F)))"
    for ((value >>= 7; value > 0; value >>= 7)); do bytes="$(printf '%02x' $((0x80 | (value & 0x7F))))$bytes"; done
    printf '%s' "$bytes"
}

# phrase_midi PHRASE-FILE OUT.mid [CHANNEL]: a format 0 file with the tempo, then the notes' on and
# off events in time order (an off before an on at the same tick, so that a repeated note restarts).
phrase_midi() {
    local phrase="$1" out="$2" channel="${3:-0}" track="00ff510307a120" last=0 tick status note velocity hex
    # The second field only orders the events of one tick.
    while read -r tick _ status note velocity; do
        track+="$(midi_vlq $((tick - last)))$(printf '%x' "$status")$(printf '%x%02x%02x' "$channel" "$note" "$velocity")"
        last=$tick
    done < <(grep -v '^#' "$phrase" | while read -r start length note velocity; do
        [[ -n "$start" ]] || continue
        echo "$start 1 9 $note $velocity"
        echo "$((start + length)) 0 8 $note 64"
    done | sort -s -n -k1,1 -k2,2)
    track+="00ff2f00"
    hex="4d546864000000060000000101e04d54726b$(printf '%08x' $((${#track} / 2)))$track"
    printf "$(sed 's/\(..\)/\\x\1/g' <<<"$hex")" >"$out"
}
