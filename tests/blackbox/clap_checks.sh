#!/usr/bin/env bash
# The CLAP module as outside tools see it: free-audio's clap-info reads its descriptor, ports,
# parameters and state, and Qtractor's plug-in scanner finds an instrument with an editor.
# usage: clap_checks.sh BUILD-FOLDER OUTPUT-FOLDER
set -u
[[ $# -eq 2 ]] || { echo "usage: clap_checks.sh BUILD-FOLDER OUTPUT-FOLDER" >&2; exit 2; }
build="$(cd "$1" && pwd)" out="$2" failures=0
here="$(cd "$(dirname "$0")" && pwd)"
module="$build/brelvox.clap"
mkdir -p "$out"

# expect NAME JQ-FILTER: the filter holds on clap-info's report.
expect() {
    if jq -e "$2" "$out/clap-info.json" >/dev/null; then
        echo "ok   $1"
    else
        echo "FAIL $1: $2"
        failures=$((failures + 1))
    fi
}

if ! timeout 60 "$here/../../../shared/tools/formats/clap-info" "$module" >"$out/clap-info.json" 2>"$out/clap-info.err"; then
    echo "FAIL clap-info: $(head -c 500 "$out/clap-info.err")"
    exit 1
fi
exports="$(nm -D --defined-only "$module" | awk '$2 ~ /^[TDBR]$/ && $3 !~ /^_/ {print $3}')"
if [[ "$exports" == clap_entry ]]; then
    echo "ok   exports clap_entry only"
else
    echo "FAIL exports: $exports"
    failures=$((failures + 1))
fi
plugin='.plugins[0]'
ext="$plugin.extensions"
expect "one plug-in" '.plugin_count == 1'
expect "descriptor" "$plugin.descriptor | .id == \"com.tolvenar.brelvox\" and .name == \"Brel Synth\" and .vendor == \"tolvenar\" and .features == [\"instrument\", \"synthesizer\", \"stereo\"]"
expect "one stereo output, no input" "$ext.\"clap.audio-ports\" | .\"input-port-count\" == 0 and .\"output-port-count\" == 1 and .\"output-ports\"[0].\"channel-count\" == 2"
expect "one note input, CLAP preferred" "$ext.\"clap.note-ports\" | .\"input-port-count\" == 1 and .\"output-port-count\" == 0 and .\"input-ports\"[0].preferred == \"CLAP_NOTE_DIALECT_CLAP\" and (.\"input-ports\"[0].dialects | index(\"CLAP_NOTE_DIALECT_MIDI\") != null)"
expect "81 stepped parameters, Program last" "$ext.\"clap.params\" | .\"param-count\" == 81 and (.\"param-info\" | all(.flags | index(\"stepped\") != null)) and .\"param-info\"[80].name == \"Program\" and .\"param-info\"[80].values.max == 127"
expect "parameter groups as modules" "$ext.\"clap.params\".\"param-info\"[0].module == \"Amplitude\""
expect "state written" "$ext.\"clap.state\" | .implemented and .\"bytes-written\" > 0"
expect "x11 editor" "$ext.\"clap.gui\" | .implemented and .\"preferred_api\".api == \"x11\" and .\"preferred_api\".floating == false"
expect "voice info and timers" "($ext.\"clap.voice-info\".implemented) and ($ext.\"clap.timer-support\".implemented)"

# The preset discovery factory lists the 128 programs in the plug-in, by number and name, with the
# default bank beside the module (the factory bank, when this build made one).
folder="$out/with-bank"
mkdir -p "$folder" && cp "$module" "$folder/" && { [[ ! -f "$build/factory.mkzb" ]] || cp "$build/factory.mkzb" "$folder/default.mkzb"; }
if timeout 60 "$here/../../../shared/tools/formats/clap-info" --preset-discovery "$folder/brelvox.clap" >"$out/presets.json" 2>&1 &&
    "$build/claphost" params "$folder/brelvox.clap" | sed -n 's/^program \([0-9]*\) "\(.*\)"$/\1 \2/p' |
    while read -r number name; do printf '%03d %s\t%s\n' "$number" "$name" "$number"; done >"$out/programs.txt" &&
    jq -r '.["preset-discovery"].providers[0].locations[0] | select(.kind == 1) | .presets[] |
        select(.plugin_ids[0].id == "com.tolvenar.brelvox") | "\(.name)\t\(.load_key)"' "$out/presets.json" |
    diff - "$out/programs.txt" && [[ $(wc -l <"$out/programs.txt") -eq 128 ]]; then
    echo "ok   preset discovery: the 128 programs by number and name, $(head -n 1 "$out/programs.txt" | cut -f 1) first"
else
    echo "FAIL preset discovery"
    failures=$((failures + 1))
fi

# Qtractor's scanner: NAME|audio-in:out|midi-in:out|params:...|flags|path...
scan="$(echo "CLAP:$module" | QT_QPA_PLATFORM=offscreen timeout 60 /usr/lib/x86_64-linux-gnu/qtractor/qtractor_plugin_scan 2>"$out/qtractor.err")"
echo "$scan"
IFS='|' read -r kind name audio midi params flags _ <<<"$scan"
if [[ "$kind" == CLAP && "$name" == "Brel Synth" && "$audio" == 0:2 && "$midi" == 1:0 && "$params" == 81:0 &&
    ",$flags," == *,GUI,* ]]; then
    echo "ok   qtractor scanner: instrument, 0 in, 2 out, 1 MIDI in, 81 parameters, editor"
else
    echo "FAIL qtractor scanner"
    failures=$((failures + 1))
fi
[[ $failures -eq 0 ]]
