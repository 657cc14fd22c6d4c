#!/usr/bin/env bash
# Each format's library links the core and its own front only: the link lines of the LV2 modules name
# no VST 2 library and the VST 2 modules no LV2 one, and no object of a front sits in a shared library.
# The linker drops unused objects, so the symbols of the result cannot show this; the link lines can.
# (tests/docs/layer_check.sh keeps the includes to the layers.)
# usage: layer_checks.sh BUILD-FOLDER SOURCE-FOLDER
set -u
[[ $# -eq 2 ]] || { echo "usage: layer_checks.sh BUILD-FOLDER SOURCE-FOLDER" >&2; exit 2; }
build="$1" source="$2" failures=0

# link_excludes TARGET PATTERN: the target's link line names no library matching PATTERN.
link_excludes() {
    local line="$build/CMakeFiles/$1.dir/link.txt"
    [[ -f "$line" ]] || return 0
    if grep -qE "$2" "$line"; then
        echo "$1 links $(grep -oE "[^ ]*($2)[^ ]*" "$line" | sort -u | tr '\n' ' ')"
        failures=$((failures + 1))
    else
        echo "ok   $1 links no $2"
    fi
}

link_excludes brelvox_lv2 'brelvox_vst2'
link_excludes brelvox_lv2_ui 'brelvox_vst2'
link_excludes brelvox 'brelvox_lv2'
link_excludes brelvox-headless 'brelvox_lv2|brelvox_editor'
link_excludes brelvox_clap 'brelvox_lv2|brelvox_vst2'
link_excludes brelvox_vst3 'brelvox_vst2|brelvox_lv2|brelvox_clap'

# The objects a front's sources make, by file name.
front_objects="$(find "$source/src/formats" -name '*.cpp' -printf '%f.o\n' | sort -u)"
for archive in libbrelvox_core.a libbrelvox_instance.a libbrelvox_editor.a; do
    [[ -f "$build/$archive" ]] || continue
    strays="$(ar t "$build/$archive" | sort -u | comm -12 - <(echo "$front_objects"))"
    if [[ -n "$strays" ]]; then
        echo "$archive holds front objects: $(tr '\n' ' ' <<<"$strays")"
        failures=$((failures + 1))
    else
        echo "ok   $archive holds no front object"
    fi
done
[[ $failures -eq 0 ]]
