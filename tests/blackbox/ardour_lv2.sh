#!/usr/bin/env bash
# Headless Ardour with the LV2 bundle: a MIDI track plays the held chord of ardour/chord.lua through
# the plug-in (pitch within 1 % and an audible level), Ardour lists the bundle's 128 presets by name,
# a preset loaded through the state interface changes the program that plays (name and values), and
# after the session is saved and reopened the sound and the whole program store are as they were.
# The bundle's presets are made for the check from a patch text with a distinct name per program.
# usage: ardour_lv2.sh BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: ardour_lv2.sh BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
wavcheck="$build/wavcheck"
source "$here/check_support.sh"
source "$here/ardour/configuration.sh"
source "$here/ardour/script_run.sh"
kPreset=5

# Programs "Preset 000" to "Preset 127"; the one loaded also has a sound of its own.
for ((n = 0; n < 128; ++n)); do
    printf 'program %d "Preset %03d"\n' "$n" "$n"
    ((n == kPreset)) && printf 'Oscillator A Waveform = Ramp\nFilter Frequency = step 150\n'
done >"$work/presets.txt"
mkdir -p "$work/lv2/brelvox.lv2" "$work/no-vst" "$work/home" "$work/export"
cp "$build/brelvox.lv2/brelvox.so" "$work/lv2/brelvox.lv2/"
"$build/lv2ttl" "$work/lv2/brelvox.lv2" brelvox.so "$work/presets.txt" || exit 1
"$build/brelvox-patch" build "$work/presets.txt" -o "$work/presets.mkzb" >/dev/null || exit 1
ardour_configuration "$work/config" "$work/no-vst"

# ardour STEP: runs one step of ardour/lv2_session.lua, its messages in $work/STEP.log.
ardour() {
    local fresh=(--fresh "$work/export/reopened")
    [[ $1 == create ]] && fresh=(--fresh "$work/session" --fresh "$work/export/preset")
    ardour_script "${fresh[@]}" "$here/ardour/lv2_session.lua" "$work/$1.log" \
        HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" LV2_PATH="$work/lv2" \
        BRELVOX_SESSION="$work/session" BRELVOX_EXPORT="$work/export" BRELVOX_STEP="$1" \
        BRELVOX_PRESET="urn:tolvenar:brelvox:preset:$(printf %03d $kPreset)"
}

exported() { echo "$work/export/$1/export.wav"; }

# Ardour shows the plug-in by the product's name and maker, not "Unknown".
names_the_product() { grep -x 'instrument: Brel Synth' "$work/create.log" && grep -x 'maker: tolvenar' "$work/create.log"; }

plays_the_chord() {
    sounds_like_the_chord "$(exported preset)"
}

lists_the_presets() {
    local expected listed
    expected="$(for ((n = 0; n < 128; ++n)); do printf 'urn:tolvenar:brelvox:preset:%03d %03d Preset %03d\n' "$n" "$n" "$n"; done)"
    listed="$(sed -n 's/^preset //p' "$work/create.log" | sort)"
    echo "$(grep -c . <<<"$listed") presets listed"
    [[ "$listed" == "$expected" ]]
}

# Oscillator A Waveform and Filter Frequency as the preset gives them.
ports_set() { grep -x 'port 15 2.0' "$work/create.log" && grep -x 'port 37 150.0' "$work/create.log"; }

# The program block of program N in a dump, renumbered 0.
program_block() {
    awk -v n="$1" '/^program / { on = ($2 == n) } on' | sed "1s/^program $1 /program 0 /"
}

# The state Ardour saved after the reopening holds program 0 as the preset made it, the other
# programs as they started (the built-in patch) and program 0 as the one that plays.
state_restored() {
    local file state
    file="$(sed -n 's|^state file://||p' "$work/reopen.log")"
    [[ -f "$file" ]] || { echo "no saved state"; return 1; }
    awk '/brelvox#session>/ { on = 1 } on { print } on && /"""\^\^/ { exit }' "$file" | tr -d ' \t\n' |
        sed 's/.*"""\(.*\)"""^^.*/\1/' | base64 -d >"$work/state.bin" || return 1
    [[ "$(head -c 6 "$work/state.bin" | od -An -c | tr -d ' ')" == 'BRLs001\0' ]] || { echo "not a version 1 state"; return 1; }
    tail -c +15 "$work/state.bin" >"$work/state.mkzb"
    "$build/brelvox-patch" dump "$work/state.mkzb" >"$work/state.txt" &&
        "$build/brelvox-patch" dump "$work/presets.mkzb" >"$work/presets-dump.txt" || return 1
    diff <(program_block "$kPreset" <"$work/presets-dump.txt") <(program_block 0 <"$work/state.txt") &&
        [[ "$(grep -c '^program .* "Square"$' "$work/state.txt")" -eq 127 ]]
}

expect "ardour-lv2-session" ardour create || exit 1
expect "ardour-lv2-names-brel-synth-by-tolvenar" names_the_product
expect "ardour-lv2-plays-the-chord" plays_the_chord
expect "ardour-lv2-lists-the-presets" lists_the_presets
expect "ardour-lv2-preset-sets-the-ports" ports_set
expect "ardour-lv2-reopened-session" ardour reopen
expect "ardour-lv2-reopened-sounds-the-same" "$wavcheck" same "$(exported preset)" "$(exported reopened)"
expect "ardour-lv2-reopened-keeps-the-programs" state_restored

echo "ardour lv2: $failures failure(s)"
[[ $failures -eq 0 ]]
