#!/usr/bin/env bash
# The CLAP module renders what the VST 2 plug-in renders, bit for bit: three phrases and a Standard MIDI
# File at blocks of 512, 64 and 100 frames, through claphost and vsthost of one build (under Wine for the
# Windows builds). Its state comes back whole from a save and a load, and a damaged state is refused.
# usage: clap_renders.sh [--wine] BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/front_checks.sh" "$@"
module="$build/brelvox.clap"

# The DLL imports only the system's own libraries, exports clap_entry and carries no symbols.
windows_module() {
    local imports name
    imports="$(objdump -p "$module" | awk '/DLL Name:/ {print tolower($3)}')"
    for name in $imports; do
        [[ " kernel32.dll msvcrt.dll user32.dll gdi32.dll comdlg32.dll ddraw.dll " == *" $name "* ]] ||
            { echo "imports $name"; return 1; }
    done
    objdump -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -qw clap_entry ||
        { echo "no clap_entry export"; return 1; }
    objdump -t "$module" | grep -q '^no symbols' || { echo "not stripped"; return 1; }
}
[[ $library == dll ]] && expect "clap-windows-module" windows_module

# claphost ARGUMENTS...: as vsthost, through the CLAP host tool.
claphost() { host="$build/claphost$suffix" vsthost "$@"; }

same_renders clap claphost "$module"

# The heavy phrase's edits saved, loaded into a new instance and saved again: the same bytes, and a
# sound of their own; a state cut short is refused.
printf '0 0x90 60 100\n0 0x90 67 90\n20000 0x80 60 0\n20000 0x80 67 0\n' >"$work/notes.txt"
state_round_trip() {
    claphost render "$module" --events "$work/heavy.txt" --out "$work/saved.wav" --save-state "$work/saved.state" >/dev/null &&
        claphost render "$module" --events "$work/notes.txt" --out "$work/loaded.wav" --load-state "$work/saved.state" \
            --save-state "$work/again.state" >/dev/null &&
        claphost render "$module" --events "$work/notes.txt" --out "$work/fresh.wav" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    cmp "$work/saved.state" "$work/again.state" && ! cmp -s "$work/loaded.wav" "$work/fresh.wav"
}
expect "clap-state-round-trip" state_round_trip
damaged_state_refused() {
    head -c 100 "$work/saved.state" >"$work/short.state"
    ! claphost render "$module" --events "$work/notes.txt" --out "$work/short.wav" --load-state "$work/short.state" \
        >/dev/null && grep -q refused "$work/stderr.txt"
}
expect "clap-damaged-state-refused" damaged_state_refused
[[ $failures -eq 0 ]]
