#!/usr/bin/env bash
# The audio, default-bank, MIDI file and cross-build agreement checks on the Linux library natively
# and on both Windows DLLs under Wine, each with the vsthost of its own build.
# usage: host_checks.sh ROOT [LINUX-FOLDER WIN32-FOLDER WIN64-FOLDER]   (default build build-win32 build-win64)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 1 || $# -eq 4 ]] || { echo "usage: host_checks.sh ROOT [LINUX-FOLDER WIN32-FOLDER WIN64-FOLDER]" >&2; exit 2; }
root="$1" linux="$root/${2:-build}" win32="$root/${3:-build-win32}" win64="$root/${4:-build-win64}"
work="$linux/blackbox/host-checks"
export WINEPREFIX="${WINEPREFIX:-$root/build/wineprefix}" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    WINE_D3D_CONFIG="renderer=gdi"
[[ -f "$WINEPREFIX/system.reg" ]] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
failed=0

run() { "$@" || failed=$((failed + 1)); }

run "$here/audio_checks.sh" "$linux/vsthost" "$linux/brelvox-headless.so" "$linux/wavcheck" "$work/audio-linux"
run "$here/audio_checks.sh" --wine "$win32/vsthost.exe" "$win32/brelvox-headless.dll" "$linux/wavcheck" "$work/audio-win32"
run "$here/audio_checks.sh" --wine "$win64/vsthost.exe" "$win64/brelvox-headless.dll" "$linux/wavcheck" "$work/audio-win64"
run "$here/default_bank_checks.sh" "$linux/vsthost" "$linux/brelvox-headless.so" "$linux/bankgen" "$linux/wavcheck" \
    "$work/bank-linux"
run "$here/default_bank_checks.sh" --wine "$win32/vsthost.exe" "$win32/brelvox-headless.dll" "$linux/bankgen" \
    "$linux/wavcheck" "$work/bank-win32"
run "$here/default_bank_checks.sh" --wine "$win64/vsthost.exe" "$win64/brelvox-headless.dll" "$linux/bankgen" \
    "$linux/wavcheck" "$work/bank-win64"
run "$here/midi_checks.sh" "$linux/vsthost" "$linux/brelvox-headless.so" "$linux/bankgen" "$linux/wavcheck" \
    "$work/midi-linux"
run "$here/midi_checks.sh" --wine "$win32/vsthost.exe" "$win32/brelvox-headless.dll" "$linux/bankgen" \
    "$linux/wavcheck" "$work/midi-win32"
run "$here/midi_checks.sh" --wine "$win64/vsthost.exe" "$win64/brelvox-headless.dll" "$linux/bankgen" \
    "$linux/wavcheck" "$work/midi-win64"
run "$here/agreement_checks.sh" "$linux/wavcheck" "$work/agreement" \
    "linux:native:$linux/vsthost:$linux/brelvox-headless.so" \
    "win32:wine:$win32/vsthost.exe:$win32/brelvox-headless.dll" \
    "win64:wine:$win64/vsthost.exe:$win64/brelvox-headless.dll"

echo "host checks: $failed script(s) failed"
[[ $failed -eq 0 ]]
