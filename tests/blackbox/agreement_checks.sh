#!/usr/bin/env bash
# Renders one phrase with the built-in patch and with a heavy one on several builds and checks that
# every pair agrees within -40 dB (RMS of the difference relative to the signal), printing the
# largest sample difference and whether the samples are bit-identical. Windows builds also render on
# the host program's main thread, whose x87 precision differs from that of the threads hosts make.
# usage: agreement_checks.sh WAVCHECK WORKDIR NAME:LAUNCHER:VSTHOST:PLUGIN... (LAUNCHER native or wine)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -ge 3 ]] || { echo "usage: agreement_checks.sh WAVCHECK WORKDIR NAME:LAUNCHER:VSTHOST:PLUGIN..." >&2; exit 2; }
wavcheck="$1" work="$2"
shift 2
mkdir -p "$work"
source "$here/check_support.sh"
kLimitDb=-40

cp "$here/agreement_phrase.txt" "$work/builtin.txt"
cat "$here/heavy_patch.txt" "$here/agreement_phrase.txt" >"$work/heavy.txt"

# render_build NAME LAUNCHER VSTHOST PLUGIN [--main]: renders both patches as NAME.
render_build() {
    local name="$1" thread=(--thread) patch
    host="$3" plugin="$4" launcher=()
    [[ "$2" == wine ]] && launcher=(wine)
    [[ "${5:-}" == --main ]] && { thread=(); name="$name-main"; }
    for patch in builtin heavy; do
        vsthost render "$plugin" --events "$work/$patch.txt" --out "$work/$patch-$name.wav" --frames 96000 \
            "${thread[@]}" >/dev/null || { echo "render $patch-$name failed:"; cat "$work/stderr.txt"; return 1; }
    done
}

agree() { "$wavcheck" close "$work/$1.wav" "$work/$2.wav" "$kLimitDb"; }

names=()
for build in "$@"; do
    IFS=: read -r name launcher_name vsthost_path plugin_path <<<"$build"
    expect "render-$name" render_build "$name" "$launcher_name" "$vsthost_path" "$plugin_path" && names+=("$name")
    if [[ "$launcher_name" == wine ]]; then
        expect "render-$name-main-thread" render_build "$name" wine "$vsthost_path" "$plugin_path" --main
    fi
done
for patch in builtin heavy; do
    for ((i = 0; i < ${#names[@]}; ++i)); do
        for ((j = i + 1; j < ${#names[@]}; ++j)); do
            expect "$patch-${names[i]}-agrees-with-${names[j]}" agree "$patch-${names[i]}" "$patch-${names[j]}"
        done
        [[ -f "$work/$patch-${names[i]}-main.wav" ]] &&
            expect "$patch-${names[i]}-main-thread-agrees" agree "$patch-${names[i]}" "$patch-${names[i]}-main"
    done
done

echo "agreement: $failures failure(s)"
[[ $failures -eq 0 ]]
