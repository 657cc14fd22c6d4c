#!/usr/bin/env bash
# Fuzzes the instrument reader, the bank loader, the event path, the patch text reader, the Standard MIDI
# File reader, the LV2 state restore, the LV2 run with arbitrary ports and atoms, the LV2 editor's
# controller and the VST3 and CLAP state readers, then runs the host-style torture test under
# AddressSanitizer with UndefinedBehaviorSanitizer and under ThreadSanitizer, headless and with the
# editor under Xvfb. Every run is bounded in time: FUZZ_SECONDS per fuzzer (60, or 30 on two cores or
# fewer), TORTURE_SECONDS per torture run (45); --fuzz-only skips the torture runs. Fails on any crash,
# sanitizer report, leak or torture failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
# Ten targets: on two cores or fewer the test command gives each half a minute.
fuzz_seconds="${FUZZ_SECONDS:-$(($(nproc) > 2 ? 60 : 30))}"
torture_seconds="${TORTURE_SECONDS:-45}"
jobs="$(nproc)"
status=0

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

build() {
    local folder="$1"
    shift
    cmake -S "$root" -B "$root/$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null &&
        cmake --build "$root/$folder" -j"$jobs" --target "${targets[@]}" 2>&1 | grep -v '^\['
    return "${PIPESTATUS[0]}"
}

# run_fuzzer TARGET SECONDS: fuzzes from the generated seeds plus what earlier runs found.
run_fuzzer() {
    local target="$1" seconds="$2" folder="$root/build-fuzz"
    local artifacts="$folder/artifacts/$target/" corpus="$folder/corpus/$target"
    mkdir -p "$artifacts" "$corpus"
    "$folder/fuzz/fuzz_$target" -max_total_time="$seconds" -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$artifacts" "$corpus" "$folder/seeds/$target" >"$folder/fuzz_$target.log" 2>&1
    local code=$?
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' "$folder/fuzz_$target.log" | sed "s/^/fuzz_$target: /"
    if [[ $code -ne 0 || -n "$(ls -A "$artifacts")" ]]; then
        tail -n 40 "$folder/fuzz_$target.log"
        echo "fuzz_$target failed; inputs kept in $artifacts"
        return 1
    fi
}

fuzzing() {
    targets=(fuzz_instrument fuzz_bank fuzz_events fuzz_patch_text fuzz_midi_file fuzz_lv2_state fuzz_lv2_run
        fuzz_lv2_editor_controller fuzz_vst3_state fuzz_clap_state make_corpus)
    CC=clang CXX=clang++ build build-fuzz -DBRELVOX_FUZZ=ON -DBRELVOX_TESTS=OFF -DBRELVOX_EDITOR=OFF || return 1
    rm -rf "$root/build-fuzz/seeds" "$root/build-fuzz/artifacts"
    "$root/build-fuzz/fuzz/make_corpus" "$root/build-fuzz/seeds" || return 1
    local target result=0
    for target in instrument bank events patch_text midi_file lv2_state lv2_run lv2_editor_controller vst3_state \
        clap_state; do
        run_fuzzer "$target" "$fuzz_seconds" || result=1
    done
    return $result
}

# torture FOLDER CMAKE-OPTION: builds the torture host against both plug-ins and runs it on each.
torture() {
    local folder="$1" option="$2" result=0
    targets=(brelvox-torture)
    build "$folder" "$option" -DBRELVOX_EDITOR=ON -DBRELVOX_TESTS=ON || return 1
    "$root/$folder/brelvox-torture" "$root/$folder/brelvox-headless.so" --seconds "$torture_seconds" || result=1
    xvfb-run -a -s "-screen 0 1024x768x24" \
        "$root/$folder/brelvox-torture" "$root/$folder/brelvox.so" --editor --seconds "$torture_seconds" || result=1
    return $result
}

install_packages clang libclang-rt-14-dev xvfb xauth libx11-dev || exit 1
checks=(fuzzing "torture build-torture-asan -DBRELVOX_SANITIZE=ON" "torture build-torture-tsan -DBRELVOX_TSAN=ON")
[[ "${1:-}" == --fuzz-only ]] && checks=(fuzzing)
for check in "${checks[@]}"; do
    echo "-- hardening: $check"
    $check || { echo "!! hardening: $check failed"; status=1; }
done
exit $status
