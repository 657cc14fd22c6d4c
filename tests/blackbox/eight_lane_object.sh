#!/usr/bin/env bash
# The eight-lane object is built for AVX2, which not every processor runs, so it may define no global symbol
# but its entry: the linker keeps any one copy of an inline function that several objects define, and a copy
# built for AVX2 would then run on every processor.
# usage: eight_lane_object.sh OBJECT
set -u
[[ $# -eq 1 && -f "$1" ]] || { echo "usage: eight_lane_object.sh OBJECT" >&2; exit 2; }
globals="$(nm -C --defined-only "$1" | awk '$2 ~ /^[A-Zu]$/' | grep -v -e ' typeinfo' -e ' DW\.ref\.')"
echo "$globals"
[[ "$(grep -c . <<<"$globals")" -eq 1 && "$globals" == *" T full_chain::renderEightOutputs("* ]] ||
    { echo "the AVX2 object defines more than its entry"; exit 1; }
