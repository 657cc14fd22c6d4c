#!/usr/bin/env bash
# Headless Ardour with the VST3 bundle: Ardour's scanner lists it as an instrument, Ardour lists the
# 128 programs of its program list by name and selects one, one of that program's parameters is edited,
# and a MIDI track plays the held chord of ardour/chord.lua through it (pitch within 1 % and an audible
# level); the session is saved, another program is renamed in the state the session keeps (as the
# editor's instrument load renames one; a VST3 host has no call for it), and the reopened session sounds
# as the edited one did, with the edit and the new name in the state it saves again. (Ardour 7.3 keeps
# the program list it read before the state, so its list still shows the old name.)
# The bundle's bank is made for the check from a patch text with a distinct name per program.
# usage: ardour_vst3.sh BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: ardour_vst3.sh BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
wavcheck="$build/wavcheck"
source "$here/check_support.sh"
source "$here/ardour/configuration.sh"
source "$here/ardour/script_run.sh"
kProgram=5
# Filter Frequency, set to a step of its own.
kParameter=37
kValue=90
# Renamed in the saved session; the new name has the old one's length, so the state keeps its layout.
kRenamed=9
kOldName="Preset 009"
kNewName="Renamed 09"

# programs STEP [RENAMED]: programs "Preset 000" to "Preset 127"; the one selected also has a sound of its
# own, with its Filter Frequency at STEP; with RENAMED, program kRenamed is named kNewName.
programs() {
    for ((n = 0; n < 128; ++n)); do
        if [[ -n "${2:-}" ]] && ((n == kRenamed)); then
            printf 'program %d "%s"\n' "$n" "$kNewName"
        else
            printf 'program %d "Preset %03d"\n' "$n" "$n"
        fi
        ((n == kProgram)) && printf 'Oscillator A Waveform = Ramp\nFilter Frequency = step %d\n' "$1"
    done
}
programs 150 >"$work/presets.txt"
programs "$kValue" renamed >"$work/edited.txt"
mkdir -p "$work/vst3" "$work/no-vst" "$work/home" "$work/export"
cp -r "$build/brelvox.vst3" "$work/vst3/"
mkdir -p "$work/vst3/brelvox.vst3/Contents/Resources"
"$build/brelvox-patch" build "$work/presets.txt" -o "$work/vst3/brelvox.vst3/Contents/Resources/default.mkzb" >/dev/null ||
    exit 1
ardour_configuration "$work/config" "$work/no-vst" "$work/vst3"
environment=(HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache")

# Ardour itself only reads its scanner's cache.
scan() {
    local report
    sleep 1
    report="$(env "${environment[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst3-scanner \
        -v -f "$work/vst3/brelvox.vst3" 2>&1)" || { tail -n 20 <<<"$report"; return 1; }
    grep '<VST3Info' <<<"$report"
    grep -q 'category="Instrument' <<<"$report" && grep -q 'n_midi_inputs="1"' <<<"$report" &&
        grep -q ' n_outputs="2"' <<<"$report"
}

# ardour STEP: runs one step of ardour/vst3_session.lua, its messages in $work/STEP.log.
ardour() {
    local fresh=(--fresh "$work/export/reopened")
    [[ $1 == create ]] && fresh=(--fresh "$work/session" --fresh "$work/export/edited")
    ardour_script "${fresh[@]}" "$here/ardour/vst3_session.lua" "$work/$1.log" "${environment[@]}" \
        BRELVOX_SESSION="$work/session" BRELVOX_EXPORT="$work/export" BRELVOX_STEP="$1" \
        BRELVOX_PROGRAM="$kProgram" BRELVOX_PARAMETER="$kParameter" BRELVOX_VALUE="$kValue"
}

exported() { echo "$work/export/$1/export.wav"; }

# Renames program kRenamed in the component state of the saved session.
rename_in_session() {
    local session="$work/session/brelvox.ardour" chunk
    chunk="$(sed -n 's|.*<chunk>\(.*\)</chunk>.*|\1|p' "$session" | base64 -d | OLD="$kOldName" NEW="$kNewName" \
        perl -0777 -pe '$n = s/\Q$ENV{OLD}\E/$ENV{NEW}/g; die "no $ENV{OLD} in the state\n" unless $n' | base64 -w0)" ||
        return 1
    CHUNK="$chunk" perl -0777 -pi -e 's|<chunk>.*?</chunk>|<chunk>$ENV{CHUNK}</chunk>|s' "$session" &&
        cp "$session" "$work/renamed.ardour"
}

# The reopened session was saved anew, so the state checked below is the plug-in's, not the rename's.
saved_again() { ! cmp -s "$work/session/brelvox.ardour" "$work/renamed.ardour"; }


plays_the_chord() {
    sounds_like_the_chord "$(exported edited)"
}

lists_the_programs() {
    local expected listed
    expected="$(for ((n = 0; n < 128; ++n)); do printf '%d Preset %03d\n' "$n" "$n"; done)"
    listed="$(sed -n 's/^preset //p' "$work/create.log")"
    echo "$(grep -c . <<<"$listed") programs listed"
    [[ "$listed" == "$expected" ]]
}

# The edit is in the reopened session's state as it was set.
edit_kept() {
    grep -x "edited $kParameter $kValue.0" "$work/create.log" && grep -x "reopened $kParameter $kValue.0" "$work/reopen.log"
}

# le64 FILE OFFSET: the little-endian 64-bit number at OFFSET.
le64() { od -An -t u8 -j "$2" -N 8 "$1" | tr -d ' '; }

# The session keeps the component's state in a preset chunk: a header whose last 8 bytes place the
# list of parts, each a 4-character id, an offset and a size. The state holds every program, the edited
# one as edited, and the selected program as current.
state_in_session() {
    local chunk="$work/chunk.bin" list count entry
    sed -n 's|.*<chunk>\(.*\)</chunk>.*|\1|p' "$work/session/brelvox.ardour" | base64 -d >"$chunk" || return 1
    list="$(le64 "$chunk" 40)" count="$(od -An -t u4 -j $((list + 4)) -N 4 "$chunk" | tr -d ' ')"
    for ((entry = list + 8; entry < list + 8 + 20 * count; entry += 20)); do
        [[ "$(dd if="$chunk" bs=1 skip="$entry" count=4 2>/dev/null)" == Comp ]] || continue
        tail -c +$(($(le64 "$chunk" $((entry + 4))) + 1)) "$chunk" | head -c "$(le64 "$chunk" $((entry + 12)))" >"$work/state.bin"
    done
    [[ -s "$work/state.bin" ]] || { echo "no component state in the session"; return 1; }
    [[ "$(head -c 6 "$work/state.bin" | od -An -t u1 | tr -s ' ')" == " 66 82 76 115 1 $kProgram" ]] ||
        { echo "not a version 1 state with program $kProgram current"; return 1; }
    tail -c +15 "$work/state.bin" >"$work/state.mkzb" &&
        "$build/brelvox-patch" build "$work/edited.txt" -o "$work/edited.mkzb" >/dev/null &&
        diff <("$build/brelvox-patch" dump "$work/edited.mkzb") <("$build/brelvox-patch" dump "$work/state.mkzb")
}

expect "ardour-vst3-scanner" scan || exit 1
expect "ardour-vst3-session" ardour create || exit 1
expect "ardour-vst3-plays-the-chord" plays_the_chord
expect "ardour-vst3-lists-the-programs" lists_the_programs
expect "ardour-vst3-program-renamed" rename_in_session
expect "ardour-vst3-reopened-session" ardour reopen
expect "ardour-vst3-reopened-session-saved-again" saved_again
expect "ardour-vst3-reopened-sounds-as-edited" "$wavcheck" same "$(exported edited)" "$(exported reopened)"
expect "ardour-vst3-reopened-keeps-the-edit" edit_kept
expect "ardour-vst3-session-holds-the-programs" state_in_session

echo "ardour vst3: $failures failure(s)"
[[ $failures -eq 0 ]]
