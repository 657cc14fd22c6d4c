#!/usr/bin/env bash
# The CLAP module renders what the VST 2 plug-in renders, bit for bit: three phrases and a Standard MIDI
# File at blocks of 512, 64 and 100 frames, through claphost and vsthost of one build (under Wine for the
# Windows builds). Its state comes back whole from a save and a load, and a damaged state is refused.
# usage: clap_renders.sh [--wine] BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=() suffix="" library=so
if [[ "${1:-}" == --wine ]]; then
    launcher=(wine) suffix=.exe library=dll
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: clap_renders.sh [--wine] BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
host="$build/vsthost$suffix"
source "$here/check_support.sh"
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

# claphost ARGUMENTS...: the CLAP host tool, its messages kept in $work/stderr.txt, with vsthost's retries.
claphost() {
    local attempt status
    for attempt in 1 2 3; do
        "${launcher[@]}" "$build/claphost$suffix" "$@" 2>"$work/stderr.txt" | tr -d '\r'
        status=${PIPESTATUS[0]}
        [[ ${#launcher[@]} -gt 0 ]] && grep -q "could not be started" "$work/stderr.txt" || break
    done
    return "$status"
}

# same_render NAME BLOCK INPUT-OPTION FILE: both formats render the input to the same samples.
same_render() {
    local name="$1" block="$2"
    vsthost render "$build/brelvox.$library" "$3" "$4" --out "$work/$name-vst.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    claphost render "$module" "$3" "$4" --out "$work/$name-clap.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    cmp "$work/$name-vst.wav" "$work/$name-clap.wav"
}

# A format-0 file at 96 ticks a quarter: a chord, pitch bend, all notes off, a program change, mono mode.
track="00903C64 00904050 30E00050 30B07B00 00C005 10904370 60B07E00 00903064 60803000 00FF2F00"
track="${track// /}"
printf '%s%08X%s' 4D546864000000060000000100604D54726B $((${#track} / 2)) "$track" | xxd -r -p >"$work/phrase.mid"
cat "$here/heavy_patch.txt" "$here/agreement_phrase.txt" >"$work/heavy.txt"
for block in 512 64 100; do
    for phrase in "$here/../../scripts/demo_phrase.txt" "$work/heavy.txt" "$here/lv2_phrase.txt"; do
        name="$(basename "$phrase" .txt)-$block"
        expect "clap-same-as-vst-$name" same_render "$name" "$block" --events "$phrase"
    done
    expect "clap-same-as-vst-midi-file-$block" same_render "midi-$block" "$block" --midi "$work/phrase.mid"
done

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
