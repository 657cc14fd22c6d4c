#!/usr/bin/env bash
# The LV2 bundle: its descriptions pass lv2_validate, and phrases rendered through it with lv2host are
# bit-identical to the same events rendered through the VST 2 plug-in with vsthost, with and without
# a default bank beside each plug-in.
# usage: lv2_checks.sh BUILD WORKDIR
set -u
here="$(cd "$(dirname "$0")" && pwd)"
[[ $# -eq 2 ]] || { echo "usage: lv2_checks.sh BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
host="$build/vsthost" launcher=() wavcheck="$build/wavcheck"
source "$here/check_support.sh"

validate() {
    local report
    report="$(lv2_validate "$1"/*.ttl 2>&1)"
    grep 'Found' <<<"$report"
    grep -q '^Found 0 errors' <<<"$report"
}

# same_render NAME EVENTS VST_PLUGIN BUNDLE BLOCK: both formats render EVENTS to the same samples.
same_render() {
    local name="$1" events="$2" block="$5"
    vsthost render "$3" --events "$events" --out "$work/$name-vst.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    "$build/lv2host" render "$4" --events "$events" --out "$work/$name-lv2.wav" --block "$block" >/dev/null &&
        cmp "$work/$name-vst.wav" "$work/$name-lv2.wav"
}

cat "$here/heavy_patch.txt" "$here/agreement_phrase.txt" >"$work/heavy.txt"
expect "lv2-validate" validate "$build/brelvox.lv2"

# What an LV2 host reads about the plug-in, as lv2info shows it.
lv2_info() { LV2_PATH="$build" lv2info urn:tolvenar:brelvox 2>/dev/null; }

# The presets are the factory bank's programs by name, each label led by its program number, so that
# hosts listing them by label list them in bank order.
factory_presets() {
    diff <(lv2_info | sed -n '/^\tPresets:/,/^\t[^ ]/s/^\t \{9\}\(.*\)$/\1/p' | sort) \
        <("$build/brelvox-patch" dump "$build/factory.mkzb" | sed -n 's/^program \([0-9]*\) "\(.*\)"$/\1 \2/p' |
            while read -r number name; do printf '%03d %s\n' "$number" "$name"; done)
}
[[ -f "$build/factory.mkzb" ]] && expect "lv2-presets-are-the-factory-bank-in-order" factory_presets

# Hosts show the maker beside the name; without a maintainer they show "Unknown".
name_and_maker() {
    local info
    info="$(lv2_info)"
    grep -qxP '\tName: +Brel Synth' <<<"$info" && grep -qxP '\tAuthor: +tolvenar' <<<"$info"
}
expect "lv2-name-and-maker" name_and_maker
for block in 512 64 100; do
    for phrase in "$here/../../scripts/demo_phrase.txt" "$work/heavy.txt" "$here/lv2_phrase.txt"; do
        name="$(basename "$phrase" .txt)-$block"
        expect "lv2-same-as-vst-$name" same_render "$name" "$phrase" "$build/brelvox-headless.so" "$build/brelvox.lv2" "$block"
    done
done
expect "lv2-render-sounds" "$wavcheck" sounds "$work/lv2_phrase-512-lv2.wav"

# A default bank beside each plug-in: both start with its programs and switch among them alike.
mkdir -p "$work/with-bank/brelvox.lv2"
cp "$build/brelvox.lv2"/* "$work/with-bank/brelvox.lv2/"
cp "$build/brelvox-headless.so" "$work/with-bank/"
"$build/bankgen" "$work/with-bank/default.mkzb" >/dev/null
cp "$work/with-bank/default.mkzb" "$work/with-bank/brelvox.lv2/"
expect "lv2-same-as-vst-with-default-bank" same_render bank "$here/lv2_phrase.txt" \
    "$work/with-bank/brelvox-headless.so" "$work/with-bank/brelvox.lv2" 512
expect "lv2-default-bank-changes-the-sound" differ "$work/bank-vst.wav" "$work/lv2_phrase-512-vst.wav"

factory="" editor=""
[[ -f "$build/factory.mkzb" ]] && factory=1
[[ -f "$build/brelvox.lv2/brelvox_ui.so" ]] && editor=1
# Installed under a prefix and for one user, the bundle is whole (with the factory bank as its default
# bank) and a host finds it there.
installed() {
    local folder="$1/brelvox.lv2" file
    for file in manifest.ttl brelvox.ttl presets.ttl brelvox.so ${editor:+brelvox_ui.so} ${factory:+default.mkzb}; do
        [[ -f "$folder/$file" ]] || { echo "missing $folder/$file"; return 1; }
    done
    LV2_PATH="$1" lv2ls 2>/dev/null | grep -qx 'urn:tolvenar:brelvox'
}
prefix_install() { cmake --install "$build" --component lv2 --prefix "$work/prefix" >/dev/null && installed "$work/prefix/lib/lv2"; }
expect "lv2-install-under-prefix" prefix_install
# The per-user install puts the bundle into .lv2 under the home folder given as the prefix.
user_install() { cmake --install "$build" --component user --prefix "$work/home" >/dev/null && installed "$work/home/.lv2"; }
expect "lv2-install-for-one-user" user_install
echo "lv2: $failures failure(s)"
[[ $failures -eq 0 ]]
