#!/usr/bin/env bash
# Black-box checks of a plug-in library through the vsthost tool, against the expected texts here.
# usage: run.sh [--wine] [--editor] VSTHOST PLUGIN WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
launcher=()
editor=0
while [[ $# -gt 0 && "$1" == --* ]]; do
    case "$1" in
        --wine) launcher=(wine) ;;
        --editor) editor=1 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
    shift
done
[[ $# -eq 3 ]] || { echo "usage: run.sh [--wine] [--editor] VSTHOST PLUGIN WORKDIR" >&2; exit 2; }
host="$1" plugin="$2" work="$3"
mkdir -p "$work"
source "$here/check_support.sh"

# check NAME EXPECTED-FILE EXPECTED-EXIT-CODE VSTHOST-ARGUMENTS...
check() {
    local name="$1" expected="$2" code="$3"
    shift 3
    local actual="$work/$name.txt" status
    vsthost "$@" | sed "s|wrote .*|wrote OUT|" >"$actual"
    status=${PIPESTATUS[0]}
    if [[ $status -ne $code ]]; then
        echo "FAIL $name: exit code $status, expected $code"; cat "$work/stderr.txt"; failures=$((failures + 1))
    elif ! diff -u "$expected" "$actual" >"$work/$name.diff"; then
        echo "FAIL $name:"; head -20 "$work/$name.diff"; failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

info_expected="$here/info_headless.txt"
if [[ $editor -eq 1 ]]; then
    info_expected="$work/info_editor.txt"
    sed 's/^flags: /flags: HasEditor | /' "$here/info_headless.txt" >"$info_expected"
fi
: >"$work/no_notes.txt"
printf '0 param 37 0.5\n100 0xB0 7 100\n200 program 3\n' >"$work/no_notes_but_controls.txt"

check info "$info_expected" 0 info "$plugin"
check info-entry-main "$info_expected" 0 info "$plugin" --entry main
check info-host-thread "$info_expected" 0 info "$plugin" --thread
check null-for-version-0 "$here/info_null.txt" 1 info "$plugin" --host-version 0
check displays "$here/display_expected.txt" 0 displays "$plugin" --values "$here/display_values.txt" --thread
check silence "$here/render_silence.txt" 0 render "$plugin" --events "$work/no_notes.txt" --out "$work/silence.wav" --frames 48000
check silence-with-controls "$here/render_silence.txt" 0 render "$plugin" --events "$work/no_notes_but_controls.txt" \
    --out "$work/silence2.wav" --frames 48000 --block 256
check process-adds "$here/render_accumulate.txt" 0 render "$plugin" --events "$work/no_notes.txt" \
    --out "$work/accumulate.wav" --frames 4800 --accumulate --prefill 0.25
check process-replacing-replaces "$here/render_replacing.txt" 0 render "$plugin" --events "$work/no_notes.txt" \
    --out "$work/replacing.wav" --frames 4800 --replacing --prefill 0.25

# The demo phrase must sound; the caller compares its samples across builds.
if vsthost render "$plugin" --events "$here/../../scripts/demo_phrase.txt" --out "$work/demo.wav" --thread \
    >"$work/demo.txt" && grep -q 'peak 0\.[0-9]*[1-9]' "$work/demo.txt"; then
    echo "ok   demo-phrase-sounds"
else
    echo "FAIL demo-phrase-sounds:"; cat "$work/demo.txt" "$work/stderr.txt"; failures=$((failures + 1))
fi

echo "black-box $(basename "$plugin"): $failures failure(s)"
[[ $failures -eq 0 ]]
