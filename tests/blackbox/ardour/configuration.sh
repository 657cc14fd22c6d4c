# Sourced by the Ardour checks, which set here to their own folder.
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
