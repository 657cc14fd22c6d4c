#!/usr/bin/env bash
# The default bank: a copy of the plug-in library in a folder of its own, beside a "default.mkzb"
# written by our bank writer, shows the bank's programs through vsthost info and plays program 0; a
# missing, empty or foreign file leaves the 128 built-in programs.
# usage: default_bank_checks.sh [--wine] VSTHOST PLUGIN BANKGEN WAVCHECK WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=()
[[ "${1:-}" == --wine ]] && { launcher=(wine); shift; }
[[ $# -eq 5 ]] || { echo "usage: default_bank_checks.sh [--wine] VSTHOST PLUGIN BANKGEN WAVCHECK WORKDIR" >&2; exit 2; }
host="$1" library="$2" bankgen="$3" wavcheck="$4" work="$5"
rm -rf "$work"
mkdir -p "$work"
source "$here/check_support.sh"

# The program names, the current program and program 0's values (parameters 0 to 71) from info.
programs_shown() {
    sed -n -e '/^current program:/p' -e '/^program [0-9]*:/p' \
        -e 's/^parameter \([0-9]\|[1-6][0-9]\|7[01]\): .* value \(.*\)$/parameter \1 value \2/p'
}

# beside CASE: a folder holding a copy of the library; prints the copy's path.
beside() {
    mkdir -p "$work/$1"
    cp "$library" "$work/$1/"
    echo "$work/$1/$(basename "$library")"
}

# shows CASE EXPECTED: info on the library of CASE lists what EXPECTED holds.
shows() {
    local plugin="$work/$1/$(basename "$library")"
    vsthost info "$plugin" | programs_shown >"$work/$1.shown" || { cat "$work/stderr.txt"; return 1; }
    diff -u "$2" "$work/$1.shown" | head -20
    [[ ${PIPESTATUS[0]} -eq 0 ]] && echo "$(grep -c '^program ' "$work/$1.shown") programs as expected"
}

# The same note on program 0 of the bank and of the built-in programs must sound different.
bank_plays() {
    local plugin
    plugin="$(beside bank)" && render bank-note "0 0x90 60 100" --frames 4800 &&
        plugin="$(beside missing)" && render square-note "0 0x90 60 100" --frames 4800 &&
        differ "$work/bank-note.wav" "$work/square-note.wav"
}

programs_shown <"$here/info_headless.txt" >"$work/square.expected"
beside bank >/dev/null && "$bankgen" "$work/bank/default.mkzb" >"$work/bank.expected" || echo "bankgen failed"
beside missing >/dev/null
beside empty >/dev/null && : >"$work/empty/default.mkzb"
# Right size and layout, but another file's magic, and our magic with another version.
beside foreign >/dev/null && { printf 'RIFF'; tail -c +5 "$work/bank/default.mkzb"; } >"$work/foreign/default.mkzb"
beside version >/dev/null && { head -c 4 "$work/bank/default.mkzb"; printf '\002'; tail -c +6 "$work/bank/default.mkzb"; } \
    >"$work/version/default.mkzb"

expect bank-loaded-at-construction shows bank "$work/bank.expected"
expect bank-program-0-plays bank_plays
for case in missing empty foreign version; do
    expect "$case-bank-leaves-square" shows "$case" "$work/square.expected"
done

echo "default bank $(basename "$library"): $failures failure(s)"
[[ $failures -eq 0 ]]
