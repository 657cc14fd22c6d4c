#!/usr/bin/env bash
# Every #include "folder/..." in src/ keeps to the layers of docs/architecture.md: a file includes its own
# layer, the layers below it and the platform, and nothing of a format outside that format's front.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"

# What each layer may include besides itself: layers, or single headers.
declare -A allowed=(
    [util]="platform"
    [platform]=""
    [patch]="util platform"
    [dsp]="util platform patch/parameter_ids.h"
    [engine]="dsp patch util platform"
    [instance]="engine patch util platform editor/editor_controller.h"
    [editor]="patch patch_commands util platform"
    [patch_commands]="patch util platform"
    [formats/vst2]="instance editor patch util platform"
    [formats/lv2]="instance patch util platform"
    [formats/lv2/ui]="formats/lv2 instance editor patch util platform"
    [formats/vst3]="instance editor patch util platform"
    [formats/clap]="instance editor patch util platform"
)

# The layer of a path below src/: a format's front (the LV2 UI apart), or the first folder.
layer_of() {
    case "$1" in
    formats/lv2/ui/*) echo formats/lv2/ui ;;
    formats/*/*) echo "$1" | cut -d/ -f1-2 ;;
    *) echo "${1%%/*}" ;;
    esac
}

status=0
cd "$root/src"
while IFS= read -r file; do
    layer="$(layer_of "$file")"
    if [[ ! -v "allowed[$layer]" ]]; then
        echo "src/$file: no layer rule for src/$layer in $0"
        status=1
        continue
    fi
    while IFS= read -r header; do
        target="$(layer_of "$header")"
        [[ "$target" == "$layer" || " ${allowed[$layer]} " == *" $target "* || " ${allowed[$layer]} " == *" $header "* ]] &&
            continue
        echo "src/$file includes $header, outside what src/$layer may include"
        status=1
    done < <(sed -nE 's|^#include "([^"]+/[^"]+)".*|\1|p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)
exit $status
