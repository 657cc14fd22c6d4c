#!/usr/bin/env bash
# The patch tool: dump then build gives back every bank and instrument file byte for byte, an older
# file comes back as version 7, and bad text or a bad file is refused with nothing written.
# usage: patch_tool_checks.sh BRELVOX-PATCH BANKGEN WORKDIR [FACTORY-BANK]
set -u
[[ $# -eq 3 || $# -eq 4 ]] || { echo "usage: patch_tool_checks.sh BRELVOX-PATCH BANKGEN WORKDIR [FACTORY-BANK]" >&2; exit 2; }
tool="$1" bankgen="$2" work="$3" factory="${4:-}"
rm -rf "$work"
mkdir -p "$work"
failures=0

expect() {
    local name="$1" output status
    shift
    output="$("$@" 2>&1)"
    status=$?
    if [[ $status -eq 0 ]]; then echo "ok   $name"; else echo "FAIL $name"; failures=$((failures + 1)); fi
    [[ -z "$output" ]] || sed 's/^/       /' <<<"$output"
    return "$status"
}

# round_trip FILE: dump, build the dump into a file of the same kind, and compare.
round_trip() {
    local file="$1" copy="$work/copy.${1##*.}"
    "$tool" dump "$file" -o "$work/dump.txt" && "$tool" build "$work/dump.txt" -o "$copy" && cmp "$file" "$copy"
}

# refused EXPECTED-MESSAGE COMMAND...: fails with that message on stderr.
refused() {
    local message="$1" status
    shift
    "$@" 2>"$work/stderr.txt"
    status=$?
    grep -qF -- "$message" "$work/stderr.txt" || { echo "stderr was:"; cat "$work/stderr.txt"; return 1; }
    [[ $status -ne 0 ]] || { echo "exit status 0"; return 1; }
}

# untouched FILE COPY: FILE still equals COPY, and nothing was left beside it.
untouched() {
    cmp "$1" "$2" && [[ -z "$(ls "$(dirname "$1")" | grep partial)" ]]
}

default_bank_round_trip() {
    : >"$work/empty.txt"
    "$tool" build "$work/empty.txt" -o "$work/default.mkzb" && [[ $(stat -c %s "$work/default.mkzb") -eq 11144 ]] &&
        round_trip "$work/default.mkzb"
}

instrument_round_trip() {
    printf 'program 9 "Lead \\"1\\""\nFilter Mode = Low\nMixer Noise = step 3\n' >"$work/lead.txt"
    "$tool" build "$work/lead.txt" -o "$work/lead.mkzi" && [[ $(stat -c %s "$work/lead.mkzi") -eq 89 ]] &&
        round_trip "$work/lead.mkzi" && grep -qx 'program 0 "Lead \\"1\\""' "$work/dump.txt"
}

# A version-3 chunk named "Old" holding 67 bytes 0, 1, ... 66 reads as a version-7 program.
older_version_comes_back_as_7() {
    { printf 'MKZi\003\107\000\000\003Old'; for i in $(seq 0 66); do printf "\\$(printf %03o "$i")"; done; } >"$work/old.mkzi"
    "$tool" dump "$work/old.mkzi" -o "$work/old.txt" && "$tool" build "$work/old.txt" -o "$work/new.mkzi" &&
        [[ $(stat -c %s "$work/new.mkzi") -eq 84 && "$(od -An -tu1 -j4 -N1 "$work/new.mkzi" | tr -d ' ')" == 7 ]] &&
        round_trip "$work/new.mkzi"
}

bad_text_writes_nothing() {
    printf 'program 0 "A"\nFilter Frequency = 2400 Hz\n' >"$work/bad.txt"
    cp "$work/default.mkzb" "$work/kept.mkzb" && cp "$work/kept.mkzb" "$work/kept.copy" &&
        refused 'bad.txt:2: "2400 Hz" is not a display text of Filter Frequency' "$tool" build "$work/bad.txt" -o "$work/kept.mkzb" &&
        untouched "$work/kept.mkzb" "$work/kept.copy" &&
        refused 'bad.txt:2:' "$tool" build "$work/bad.txt" -o "$work/fresh.mkzi" && [[ ! -e "$work/fresh.mkzi" ]]
}

instrument_needs_one_program() {
    printf 'program 0 "A"\n\nprogram 1 "B"\n' >"$work/two.txt"
    refused 'two.txt:3: a second program' "$tool" build "$work/two.txt" -o "$work/two.mkzi" && [[ ! -e "$work/two.mkzi" ]] &&
        refused 'empty.txt: no program' "$tool" build "$work/empty.txt" -o "$work/none.mkzi" && [[ ! -e "$work/none.mkzi" ]]
}

bad_files_are_refused() {
    { printf 'RIFF'; tail -c +5 "$work/default.mkzb"; } >"$work/foreign.mkzb"
    head -c 290 "$work/bankgen.mkzb" >"$work/short.mkzb"
    { head -c 4 "$work/lead.mkzi"; printf '\010'; tail -c +6 "$work/lead.mkzi"; } >"$work/v8.mkzi"
    : >"$work/empty.mkzi"
    echo text >"$work/dump-kept.txt" && cp "$work/dump-kept.txt" "$work/dump-kept.copy" &&
        refused '#3001 the file does not begin with "MKZb"' "$tool" dump "$work/foreign.mkzb" -o "$work/dump-kept.txt" &&
        untouched "$work/dump-kept.txt" "$work/dump-kept.copy" &&
        refused '#407D the chunk for program 125 was rejected' "$tool" dump "$work/short.mkzb" &&
        refused '#4004 the file'"'"'s version is not 3 to 7' "$tool" dump "$work/v8.mkzi" &&
        refused '#3000 the file cannot be opened or is empty' "$tool" dump "$work/empty.mkzi" &&
        refused '#3000 the file cannot be opened or is empty' "$tool" dump "$work/missing.mkzb"
}

# The empty name comes back empty, a byte-order mark is skipped, "-" reads the standard input, a raw NUL is
# refused with its line, and a value that is no display text is answered with the nearest ones.
text_edges() {
    printf 'program 4 ""\nFilter Mode = Low\n' >"$work/unnamed.txt"
    printf '\357\273\277program 0 "B"\n' >"$work/bom.txt"
    printf 'program 0 "A\0B"\n' >"$work/nul.txt"
    "$tool" build - -o "$work/unnamed.mkzi" <"$work/unnamed.txt" && "$tool" dump "$work/unnamed.mkzi" -o "$work/unnamed.dump" &&
        grep -qx 'program 0 ""' "$work/unnamed.dump" && "$tool" build "$work/unnamed.dump" -o "$work/unnamed2.mkzi" &&
        cmp "$work/unnamed.mkzi" "$work/unnamed2.mkzi" &&
        "$tool" build "$work/bom.txt" -o "$work/bom.mkzi" && "$tool" dump "$work/bom.mkzi" | grep -qx 'program 0 "B"' &&
        refused 'nul.txt:1: the line holds a NUL byte' "$tool" build "$work/nul.txt" -o "$work/nul.mkzi" &&
        printf 'program 0 "A"\nFilter Frequency = 440 Hz\n' >"$work/near.txt" &&
        refused 'near.txt:2: "440 Hz" is not a display text of Filter Frequency; did you mean "00440.00 Hz"?' \
            "$tool" build "$work/near.txt" -o "$work/near.mkzi"
}

"$bankgen" "$work/bankgen.mkzb" >/dev/null || echo "bankgen failed"
expect built-in-bank-round-trip default_bank_round_trip
expect bankgen-bank-round-trip round_trip "$work/bankgen.mkzb"
expect instrument-round-trip instrument_round_trip
expect older-version-comes-back-as-7 older_version_comes_back_as_7
expect bad-text-writes-nothing bad_text_writes_nothing
expect instrument-needs-one-program instrument_needs_one_program
expect bad-files-are-refused bad_files_are_refused
expect text-edges text_edges
[[ -z "$factory" ]] || expect factory-bank-round-trip round_trip "$factory"

echo "patch tool: $failures failure(s)"
[[ $failures -eq 0 ]]
