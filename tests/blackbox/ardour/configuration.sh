# Sourced by the Ardour checks, which set here to their own folder and wavcheck to the build's.

# sounds_like_the_chord WAV: an export of ardour/chord.lua, whose lowest note is A2 (the others are its fifth
# and octave), at that pitch within 1 % and at an audible level; the first tenth of a second holds the attack.
sounds_like_the_chord() {
    "$wavcheck" pitch "$1" 110 --from 4800 --frames 48000 --tolerance 0.01 &&
        "$wavcheck" level "$1" -30 0 --from 4800
}

# ardour_configuration FOLDER SEARCH-PATH [VST3-PATH]: an Ardour configuration that scans only
# SEARCH-PATH for LXVST plug-ins (and VST3-PATH, when given, for VST3 ones) and knows the chord script
# and the float WAV export preset.
ardour_configuration() {
    local config="$1/ardour7" vst3=""
    mkdir -p "$config/scripts" "$config/export"
    cp "$here/ardour/chord.lua" "$config/scripts/"
    cp "$here/ardour/float_wav.format" "$here/ardour/float_wav.preset" "$config/export/"
    [[ -n "${3:-}" ]] && vst3="$(printf '    <Option name="plugin-path-vst3" value="%s"/>\n' "$3")"
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Ardour>\n  <Config>\n    <Option name="plugin-path-lxvst" value="%s"/>\n%s\n  </Config>\n</Ardour>\n' \
        "$2" "$vst3" >"$config/config"
}
