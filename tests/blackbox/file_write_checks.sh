#!/usr/bin/env bash
# The tools write files whole or not at all: a write that fails (a full disk, here a file size limit)
# leaves the target as it was and no temporary file beside it, and says why; an output that names an
# input is refused; a dump to a full stream fails with a message; a render longer than the limit is
# refused before it starts; a folder given as --midi is refused with the reason. The WAV files of both
# hosts read without a warning in sox, and wavcheck reads them and the older form without the format's
# extension size.
# usage: file_write_checks.sh VSTHOST PLUGIN LV2HOST LV2-BUNDLE BRELVOX-PATCH WAVCHECK WORKDIR
set -u
usage="usage: file_write_checks.sh VSTHOST PLUGIN LV2HOST LV2-BUNDLE BRELVOX-PATCH WAVCHECK WORKDIR"
[[ $# -eq 7 ]] || { echo "$usage" >&2; exit 2; }
vsthost="$1" plugin="$2" lv2host="$3" bundle="$4" tool="$5" wavcheck="$6" work="$7"
rm -rf "$work"
mkdir -p "$work/out"
failures=0

# refused EXPECTED-MESSAGE COMMAND...: fails (not by a signal) with that message on stderr.
refused() {
    local message="$1" status
    shift
    "$@" >/dev/null 2>"$work/stderr.txt"
    status=$?
    grep -qF -- "$message" "$work/stderr.txt" || { echo "stderr was:"; cat "$work/stderr.txt"; return 1; }
    [[ $status -ne 0 && $status -lt 128 ]] || { echo "exit status $status"; return 1; }
}

# limited KIB COMMAND...: runs the command with files limited to KIB kibibytes; writes past it fail.
limited() {
    local kib="$1"
    shift
    (trap '' XFSZ; ulimit -f "$kib"; exec "$@")
}

# untouched FILE: FILE still holds what keep_copy saved, and its folder holds nothing else new.
keep_copy() { cp "$1" "$work/$(basename "$1").kept"; ls -A "$(dirname "$1")" >"$work/listing.kept"; }
untouched() {
    cmp "$1" "$work/$(basename "$1").kept" && ls -A "$(dirname "$1")" | cmp - "$work/listing.kept" ||
        { echo "$1 or its folder changed:"; ls -A "$(dirname "$1")"; return 1; }
}

check() {
    local name="$1"
    shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
}

printf '0 0x90 60 100\n24000 0x80 60 0\n' >"$work/notes.txt"
: >"$work/empty.txt"
"$tool" build "$work/empty.txt" -o "$work/bank.mkzb" >/dev/null || echo "cannot build a bank"

patch_full_disk() {
    echo old >"$work/out/bank.txt" && keep_copy "$work/out/bank.txt" &&
        refused "$work/out/bank.txt: cannot write: File too large" limited 1 "$tool" dump "$work/bank.mkzb" -o "$work/out/bank.txt" &&
        untouched "$work/out/bank.txt"
}

patch_dump_to_full_stream() {
    refused "cannot write the standard output: No space left on device" sh -c '"$0" dump "$1" >/dev/full' "$tool" "$work/bank.mkzb"
}

patch_output_names_input() {
    cp "$work/bank.mkzb" "$work/out/same.mkzb" && ln -sf same.mkzb "$work/out/link.mkzb" && keep_copy "$work/out/same.mkzb" &&
        refused "names the input" "$tool" dump "$work/out/same.mkzb" -o "$work/out/same.mkzb" &&
        refused "names the input" "$tool" dump "$work/out/same.mkzb" -o "$work/out/link.mkzb" &&
        untouched "$work/out/same.mkzb"
}

patch_keeps_files_beside_the_output() {
    echo mine >"$work/out/text.txt.partial" && cp "$work/out/text.txt.partial" "$work/partial.kept" &&
        "$tool" dump "$work/bank.mkzb" -o "$work/out/text.txt" && cmp "$work/out/text.txt.partial" "$work/partial.kept"
}

render_full_disk() {
    cp "$work/notes.txt" "$work/out/o.wav" && keep_copy "$work/out/o.wav" &&
        refused "cannot write $work/out/o.wav: File too large" limited 64 "$vsthost" render "$plugin" --events "$work/notes.txt" --out "$work/out/o.wav" &&
        untouched "$work/out/o.wav"
}

lv2_render_full_disk() {
    cp "$work/notes.txt" "$work/out/lv2.wav" && keep_copy "$work/out/lv2.wav" &&
        refused "cannot write $work/out/lv2.wav: File too large" limited 64 "$lv2host" render "$bundle" --events "$work/notes.txt" --out "$work/out/lv2.wav" &&
        untouched "$work/out/lv2.wav"
}

render_out_names_input() {
    cp "$work/notes.txt" "$work/out/script.txt" && keep_copy "$work/out/script.txt" &&
        refused "names the --events file" "$vsthost" render "$plugin" --events "$work/out/script.txt" --out "$work/out/script.txt" &&
        refused "names the plug-in" "$vsthost" render "$plugin" --events "$work/notes.txt" --out "$plugin" &&
        untouched "$work/out/script.txt"
}

render_midi_folder() {
    refused "Is a directory" "$vsthost" render "$plugin" --midi "$work/out" --out "$work/folder.wav" && [[ ! -e "$work/folder.wav" ]]
}

# A 29-byte file whose end of track lies 8294400 ticks on: 3 hours at 120 beats a minute and 384 ticks a beat.
render_longer_than_the_limit() {
    printf 'MThd\0\0\0\6\0\0\0\1\1\200MTrk\0\0\0\7\203\372\240\0\377\57\0' >"$work/long.mid"
    refused "longer than the limit of 3600.0 s" "$vsthost" render "$plugin" --midi "$work/long.mid" --out "$work/long.wav" &&
        refused "longer than the limit of 0.5 s" "$vsthost" render "$plugin" --events "$work/notes.txt" --max-seconds 0.5 --out "$work/long.wav" &&
        [[ ! -e "$work/long.wav" ]] &&
        "$vsthost" render "$plugin" --events "$work/notes.txt" --max-seconds 2 --out "$work/long.wav" >/dev/null
}

le32() { printf "$(printf '\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }

# quiet COMMAND...: succeeds and prints nothing on stderr.
quiet() {
    "$@" >/dev/null 2>"$work/stderr.txt" && [[ ! -s "$work/stderr.txt" ]] || { echo "$*:"; cat "$work/stderr.txt"; return 1; }
}

wav_reads_without_warnings() {
    "$vsthost" render "$plugin" --events "$work/notes.txt" --out "$work/vst.wav" >/dev/null &&
        "$lv2host" render "$bundle" --events "$work/notes.txt" --out "$work/lv2.wav" >/dev/null &&
        quiet soxi "$work/vst.wav" && quiet sox --i "$work/lv2.wav" && quiet sox "$work/vst.wav" -n || return 1
    # The older form: a format chunk of 16 bytes, without the extension size.
    local size
    size=$(stat -c %s "$work/vst.wav")
    { printf 'RIFF'; le32 $((size - 10)); printf 'WAVEfmt '; le32 16; tail -c +21 "$work/vst.wav" | head -c 16
      tail -c +39 "$work/vst.wav"; } >"$work/old.wav"
    "$wavcheck" same "$work/vst.wav" "$work/old.wav" >/dev/null && "$wavcheck" sounds "$work/lv2.wav" >/dev/null
}

check patch-full-disk patch_full_disk
check patch-dump-to-full-stream patch_dump_to_full_stream
check patch-output-names-input patch_output_names_input
check patch-keeps-files-beside-the-output patch_keeps_files_beside_the_output
check render-full-disk render_full_disk
check lv2-render-full-disk lv2_render_full_disk
check render-out-names-input render_out_names_input
check render-midi-folder render_midi_folder
check render-longer-than-the-limit render_longer_than_the_limit
check wav-reads-without-warnings wav_reads_without_warnings

echo "file writes: $failures failure(s)"
[[ $failures -eq 0 ]]
