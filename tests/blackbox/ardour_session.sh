#!/usr/bin/env bash
# Headless Ardour plays each plug-in: a session on the dummy backend with one MIDI track, the plug-in as
# its LXVST instrument fed the chord of ardour/chord.lua, two seconds exported to a WAV whose pitch
# (within 1 %) and level are then checked. Each plug-in runs alone, with a scratch home, configuration,
# plug-in cache and search path of its own.
# usage: ardour_session.sh WAVCHECK WORKDIR PLUGIN...
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -ge 3 ]] || { echo "usage: ardour_session.sh WAVCHECK WORKDIR PLUGIN..." >&2; exit 2; }
wavcheck="$1" work="$2"
shift 2
source "$here/check_support.sh"
source "$here/ardour/configuration.sh"
source "$here/ardour/script_run.sh"

play() {
    local plugin="$1" folder="$work/$(basename "$1" .so)" wavs
    rm -rf "$folder"
    mkdir -p "$folder/vst" "$folder/home"
    cp "$plugin" "$folder/vst/"
    # The scanner ignores files younger than a second.
    touch -d '-10 seconds' "$folder/vst/$(basename "$plugin")"
    ardour_configuration "$folder/config" "$folder/vst"
    local environment=(HOME="$folder/home" XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache")
    # Ardour itself only reads the scanner's cache; it scans nothing without its window.
    env "${environment[@]}" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 /usr/lib/ardour7/ardour-vst-scanner \
        -f "$folder/vst/$(basename "$plugin")" >"$folder/scan.log" 2>&1 || { tail -n 20 "$folder/scan.log"; return 1; }
    ardour_script --fresh "$folder/session" --fresh "$folder/export" "$here/ardour/session.lua" "$folder/ardour.log" \
        "${environment[@]}" BRELVOX_SESSION="$folder/session" BRELVOX_EXPORT="$folder/export" || return 1
    grep '^plug-ins on the track' "$folder/ardour.log"
    wavs=("$folder"/export/*.wav)
    [[ ${#wavs[@]} -eq 1 && -f "${wavs[0]}" ]] || { echo "the export wrote no single WAV: ${wavs[*]}"; return 1; }
    sounds_like_the_chord "${wavs[0]}"
}

for plugin in "$@"; do
    expect "ardour-plays-$(basename "$plugin")" play "$plugin"
done
echo "ardour session: $failures failure(s)"
[[ $failures -eq 0 ]]
