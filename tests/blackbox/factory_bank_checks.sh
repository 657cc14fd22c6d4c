#!/usr/bin/env bash
# The factory bank, played through a copy of the plug-in that finds the bank beside it as
# "default.mkzb" (the plug-ins in the build folder keep the built-in programs): 128 distinct programs
# with short names; every program sounds at note 60 and keeps its 8-note chord at full velocity below
# -1 dBFS at the default volume, low, middle and high; each group of sixteen shows a property of its
# kind in its renders; the programs are level-matched on their group's phrase; and no two programs
# are near-copies on a phrase they all play.
# usage: factory_bank_checks.sh VSTHOST PLUGIN BANK BRELVOX-PATCH WAVCHECK WORKDIR
set -u
# shellcheck source=scripts/phrases.sh
source "$(dirname "$0")/../../scripts/phrases.sh"
phrases="$(dirname "$0")/../../sounds/phrases"
[[ $# -eq 6 ]] || { echo "usage: factory_bank_checks.sh VSTHOST PLUGIN BANK BRELVOX-PATCH WAVCHECK WORKDIR" >&2; exit 2; }
host="$1" library="$2" bank="$3" tool="$4" wavcheck="$5" work="$6"
rm -rf "$work"
mkdir -p "$work/plugin" "$work/events" "$work/wav"
plugin="$work/plugin/$(basename "$library")"
cp "$library" "$plugin" && cp "$bank" "$work/plugin/default.mkzb" || exit 1
failures=0

fail() { echo "FAIL $*"; failures=$((failures + 1)); }

# At 48 kHz: a note is held for all of its 2 s, a chord for 1 s of its 1.5 s.
note_frames=96000 chord_frames=72000
chords=("24 31 36 40 43 48 52 55" "48 52 55 60 64 67 72 76" "72 76 79 84 88 91 96 100")
# The clip stage holds the output at 0.99 when clipping is on, as it is by default: a chord that stays
# 1 dB under full scale never reached it, so it sounds the same with clipping off.
chord_peak_limit=-1
# Loudness on the group's phrase: at least this share of the programs within the near band of the
# bank's median and none beyond the far band. The median is shown against the -14 LUFS that peer
# synths play at, but held only above a floor: at the default volume an 8-note chord of a program
# peaks about 21 dB above the loudness of its phrase, so with every chord under -1 dBFS the median
# cannot rise above about -22 LUFS (the bank's own ceiling, each program alone at its chord limit).
loudness_near_db=3 loudness_near_percent=90 loudness_far_db=6 loudness_goal_lufs=-14 loudness_floor_lufs=-24
# Two programs whose log spectrograms on the survey phrase correlate above this are near-copies
# (wavcheck similar: 32 bands from 40 Hz to 16 kHz, 48 frames, 80 dB range). The pairs that players
# heard as one sound in an earlier bank (Saw, PWM and Glide Lead; Synth Brass and Solo Violin; Cello
# and Low Brass; Fat Saw and Pulse Bass) measured 0.9745 to 0.9917 here; the limit lies below them all.
similarity_limit=0.97
group_names=(basses leads pads keys-and-plucks brass-strings-organs bells-and-mallets percussion effects)

# Distinct programs: no two with the same parameter values, whatever their names.
"$tool" dump "$bank" -o "$work/bank.txt" || exit 1
awk -v out="$work" '
    /^program / { if (n++) print body > (out "/bodies.txt"); body = ""; match($0, /".*"/); name = substr($0, RSTART + 1, RLENGTH - 2)
                  if (length(name) > 23) print "name longer than 23 characters: " name > (out "/names.txt"); next }
    /^$/ { next }
    { body = body $0 "|" }
    END { print body > (out "/bodies.txt"); print n " programs" }' "$work/bank.txt" >"$work/count.txt"
[[ "$(cat "$work/count.txt")" == "128 programs" ]] || fail "the bank holds $(cat "$work/count.txt")"
[[ ! -s "$work/names.txt" ]] || fail "$(cat "$work/names.txt")"
duplicates="$(sort "$work/bodies.txt" | uniq -c | awk '$1 > 1 { copies += $1 - 1 } END { print copies + 0 }')"
[[ $duplicates -eq 0 ]] || fail "$duplicates programs repeat the parameters of another"
echo "checked the names and parameters of 128 programs: $duplicates repeated"

# The copy starts with the bank: its programs carry the bank's names.
"$host" info "$plugin" 2>/dev/null | sed -n 's/^program \([0-9]*\): /program \1 /p' >"$work/names-shown.txt"
grep '^program ' "$work/bank.txt" | diff -q - "$work/names-shown.txt" >/dev/null ||
    fail "the plug-in beside the bank does not show the bank's program names"

# events NAME PROGRAM NOTE...: an event file that selects the program and holds the notes; a chord
# is released after a second so that the start of its release is measured too.
events() {
    local name="$1" program="$2" note frames="$note_frames"
    shift 2
    {
        echo "0 program $program"
        for note in "$@"; do echo "0 0x90 $note 127"; done
        if [[ $# -gt 1 ]]; then
            frames="$chord_frames"
            for note in "$@"; do echo "48000 0x80 $note 0"; done
        fi
    } >"$work/events/$name.txt"
    echo "render $plugin --events $work/events/$name.txt --out $work/wav/$name.wav --frames $frames"
}

for program in $(seq 0 127); do
    events "$program-note" "$program" 60
    for register in 0 1 2; do
        # shellcheck disable=SC2086 # a chord is a list of notes
        events "$program-chord-$register" "$program" ${chords[register]}
    done
    ((program < 16)) && events "$program-low" "$program" 36
    ((program >= 16 && program < 32)) && events "$program-high" "$program" 72
    for phrase in "$(phrase_of_program "$program")" survey; do
        echo "render $plugin --midi $work/events/$phrase.mid --program $program --tail 2 --out $work/wav/$program-$phrase.wav"
    done
done >"$work/renders.txt"
for phrase in "${group_phrases[@]}" survey; do phrase_midi "$phrases/$phrase.txt" "$work/events/$phrase.mid"; done
xargs -P "$(nproc)" -L 1 "$host" <"$work/renders.txt" >"$work/renders.log" 2>&1 ||
    { fail "renders"; tail -5 "$work/renders.log"; }

# measure PROGRAM WAVCHECK-ARGUMENTS...: one figure of a program; a failing one is reported.
measure() {
    local program="$1" output
    shift
    output="$("$wavcheck" "$@")" || fail "program $program ($1): $output"
    echo "$output" >>"$work/figures-$program.txt"
}

for program in $(seq 0 127); do
    note="$work/wav/$program-note.wav"
    measure "$program" level "$note" -40 0
    for register in 0 1 2; do
        measure "$program" level "$work/wav/$program-chord-$register.wav" -300 "$chord_peak_limit"
    done
    case "${group_names[program / 16]}" in
        basses) measure "$program" lowshare "$work/wav/$program-low.wav" 500 75 ;;
        leads) measure "$program" pitch "$work/wav/$program-high.wav" 523.2511 --from 24000 --tolerance 0.01 ;;
        pads) measure "$program" rises "$note" 150 ;;
        keys-and-plucks) measure "$program" falls "$note" 20 ;;
        brass-strings-organs) measure "$program" sustains "$note" 6 --window 250 ;;
        bells-and-mallets) measure "$program" strikes "$note" 50; measure "$program" falls "$note" 6 ;;
        percussion) measure "$program" strikes "$note" 20; measure "$program" falls "$note" 30 --frames 48000 ;;
        effects) measure "$program" moves "$note" 1.5 ;;
    esac
done

# Loudness of every program on its group's phrase.
for program in $(seq 0 127); do echo "$work/wav/$program-$(phrase_of_program "$program").wav"; done |
    xargs "$wavcheck" loudness | sed "s|^$work/wav/\([0-9]*\)-[a-z]*\.wav |\1 |" >"$work/loudness.txt" ||
    fail "loudness"
for program in $(seq 0 127); do
    echo "loudness on the $(phrase_of_program "$program") phrase $(awk -v p="$program" '$1 == p { print $2 }' "$work/loudness.txt") LUFS" >>"$work/figures-$program.txt"
done
sort -n -k2,2 "$work/loudness.txt" | awk -v near="$loudness_near_db" -v far="$loudness_far_db" \
    -v share="$loudness_near_percent" -v goal="$loudness_goal_lufs" -v floor="$loudness_floor_lufs" '
    { program[NR] = $1; lufs[NR] = $2 }
    END {
        median = NR % 2 ? lufs[(NR + 1) / 2] : (lufs[NR / 2] + lufs[NR / 2 + 1]) / 2
        for (i = 1; i <= NR; ++i) {
            d = lufs[i] - median
            if (d <= near && d >= -near) ++within
            if (d > far || d < -far) outliers = outliers sprintf(" %d (%+.1f dB)", program[i], d)
        }
        printf "loudness: median %.1f LUFS (%+.1f dB from %d), spread %.1f dB (%.1f to %.1f), %.0f %% within %d dB of the median\n",
            median, median - goal, goal, lufs[NR] - lufs[1], lufs[1], lufs[NR], 100 * within / NR, near
        if (100 * within / NR < share) printf "FAIL fewer than %d %% of the programs within %d dB of the median\n", share, near
        if (outliers != "") printf "FAIL more than %d dB from the median:%s\n", far, outliers
        if (median < floor) printf "FAIL the median is below %d LUFS\n", floor
    }' >"$work/loudness-summary.txt"
failures=$((failures + $(grep -c '^FAIL' "$work/loudness-summary.txt")))

# The loudest chord of all.
chord_peak="$(for program in $(seq 0 127); do sed -n '2,4p' "$work/figures-$program.txt" | sed "s/^/$program /"; done |
    awk '{ if (best == "" || $6 > best) { best = $6; who = $1 } } END { printf "%.2f dBFS (program %d)", best, who }')"

# Near-copies: every pair of programs compared on the survey phrase.
for program in $(seq 0 127); do echo "$work/wav/$program-survey.wav"; done |
    xargs "$wavcheck" similar "$similarity_limit" >"$work/similar.txt" || fail "near-copies above $similarity_limit"
"$tool" dump "$bank" | sed -n 's/^program \([0-9]*\) "\(.*\)"$/\1 \2/p' >"$work/names-by-number.txt"
closest="$(awk -v names="$work/names-by-number.txt" '
    BEGIN { while ((getline line < names) > 0) { n = line; sub(/ .*/, "", n); sub(/^[0-9]* /, "", line); name[n] = line } }
    function program(path) { sub(/.*\//, "", path); sub(/-survey\.wav$/, "", path); return path }
    NF == 3 { printf "  %s  %d %s ~ %d %s\n", $1, program($2), name[program($2)], program($3), name[program($3)] }
    NF != 3 { print "  " $0 }' "$work/similar.txt")"

# The figures of each group, for the record: one line per program.
for program in $(seq 0 127); do
    ((program % 16 == 0)) && echo "-- ${group_names[program / 16]}"
    printf '%3d  %s\n' "$program" "$(paste -sd '|' "$work/figures-$program.txt" | sed 's/|/; /g')"
done >"$work/figures.txt"
cat "$work/figures.txt"

cat "$work/loudness-summary.txt"
echo "highest chord peak at velocity 127: $chord_peak (limit $chord_peak_limit dBFS)"
echo "closest pairs on the survey phrase (log-spectrogram correlation, limit $similarity_limit):"
echo "$closest"

echo "factory bank: $failures failure(s)"
[[ $failures -eq 0 ]]
