# Shared by the checks that hold another format's front to the VST 2 plug-in of the same build. Sourced with
# the caller's arguments ([--wine] BUILD WORKDIR): sets launcher, suffix, library, build, work and host as
# check_support.sh expects, and gives same_renders.
launcher=() suffix="" library=so
if [[ "${1:-}" == --wine ]]; then
    launcher=(wine) suffix=.exe library=dll
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: $(basename "$0") [--wine] BUILD WORKDIR" >&2; exit 2; }
rm -rf "$2" && mkdir -p "$2"
build="$(cd "$1" && pwd)" work="$(cd "$2" && pwd)"
host="$build/vsthost$suffix"
source "$(dirname "${BASH_SOURCE[0]}")/check_support.sh"

# same_renders FRONT HOST-TOOL PLUGIN: the front's plug-in, rendered by its host tool, gives the VST 2
# plug-in's samples bit for bit: three phrases and a Standard MIDI File at blocks of 512, 64 and 100
# frames. The renders are kept as $work/PHRASE-BLOCK-FRONT.wav.
same_renders() {
    local front="$1" tool="$2" plugin="$3" here block phrase name
    here="$(dirname "${BASH_SOURCE[0]}")"
    # A format-0 file at 96 ticks a quarter: a chord, pitch bend, all notes off, a program change, mono mode.
    local track="00903C64 00904050 30E00050 30B07B00 00C005 10904370 60B07E00 00903064 60803000 00FF2F00"
    track="${track// /}"
    printf '%s%08X%s' 4D546864000000060000000100604D54726B $((${#track} / 2)) "$track" | xxd -r -p >"$work/phrase.mid"
    cat "$here/heavy_patch.txt" "$here/agreement_phrase.txt" >"$work/heavy.txt"
    for block in 512 64 100; do
        for phrase in "$here/../../scripts/demo_phrase.txt" "$work/heavy.txt" "$here/lv2_phrase.txt"; do
            name="$(basename "$phrase" .txt)-$block"
            expect "$front-same-as-vst-$name" same_render "$name" "$block" --events "$phrase"
        done
        expect "$front-same-as-vst-midi-file-$block" same_render "midi-$block" "$block" --midi "$work/phrase.mid"
    done
}

# same_render NAME BLOCK INPUT-OPTION FILE, within same_renders.
same_render() {
    local name="$1" block="$2"
    vsthost render "$build/brelvox.$library" "$3" "$4" --out "$work/$name-vst.wav" --block "$block" >/dev/null ||
        { cat "$work/stderr.txt"; return 1; }
    host="$build/$tool$suffix" vsthost render "$plugin" "$3" "$4" --out "$work/$name-$front.wav" \
        --block "$block" >/dev/null || { cat "$work/stderr.txt"; return 1; }
    cmp "$work/$name-vst.wav" "$work/$name-$front.wav"
}
