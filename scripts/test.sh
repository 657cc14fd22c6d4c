#!/usr/bin/env bash
# Builds everything and runs every check: unit tests (plain and under the sanitizers), both Windows
# cross-builds, the black-box checks natively and under Wine, Ardour's plug-in scanner, a headless Ardour
# session playing both Linux builds, the LV2 bundle, the install commands and the packages.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
started=$SECONDS
jobs="$(nproc)"
passed=() failed=()

# step NAME COMMAND...: runs one check and records its outcome; the script goes on either way.
step() {
    local name="$1" began=$SECONDS
    shift
    echo "== $name"
    if "$@"; then
        passed+=("$name")
    else
        failed+=("$name")
        echo "!! $name failed"
    fi
    echo "-- $name: $((SECONDS - began)) s"
}

install_all() {
    install_packages cmake g++ googletest libgtest-dev libbenchmark-dev libx11-dev &&
        install_packages --no-install-recommends g++-mingw-w64-i686 g++-mingw-w64-x86-64 &&
        enable_i386 &&
        install_packages wine wine32:i386 wine64 &&
        install_packages appstream man-db xvfb xauth x11-apps x11-xserver-utils xdotool imagemagick sox clang libclang-rt-14-dev ardour lv2-dev sordi \
            lilv-utils dpkg-dev file lintian unzip &&
        install_packages qtractor libjsoncpp25 jq
}

build() {
    local folder="$1"
    shift
    cmake -S "$root" -B "$root/$folder" "$@" >/dev/null && cmake --build "$root/$folder" -j"$jobs" 2>&1 | grep -v '^\[' 
    return "${PIPESTATUS[0]}"
}

# A passing run shows its summary; a failing one also every failing test's output.
unit_tests() {
    local log="$root/$1/ctest.log"
    ctest --test-dir "$root/$1" -j"$jobs" --output-on-failure --no-tests=error --timeout 300 >"$log" 2>&1
    local status=$?
    if [[ $status -eq 0 ]]; then
        grep -E 'tests passed|Total Test time' "$log"
    else
        grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* (Passed|Skipped)|^ *Start +[0-9]+: ' "$log"
    fi
    return $status
}

sanitized_unit_tests() {
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 unit_tests build-asan
}

# Every front's hand-overs must order every engine access of the audio and other threads. The editor
# configuration, because the VST3 front is built only there.
thread_sanitized_shell_tests() {
    local suites=(test_instance test_formats_vst2 test_formats_lv2 test_formats_clap test_formats_vst3) suite
    cmake -S "$root" -B "$root/build-tsan-shell" -DBRELVOX_EDITOR=ON -DBRELVOX_TSAN=ON >/dev/null &&
        cmake --build "$root/build-tsan-shell" --target "${suites[@]}" -j"$jobs" 2>&1 | grep -v '^\['
    [[ ${PIPESTATUS[0]} -eq 0 ]] || return 1
    for suite in "${suites[@]}"; do
        TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan-shell/tests/$suite" --gtest_brief=1 || return 1
    done
}

# Configured without a build type, a build is optimised: every compile command of the plug-in's
# sources carries -O2 or -O3.
optimised_build() {
    local folder="$root/$1" commands
    grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' "$folder/CMakeCache.txt" || { echo "$1 is not a Release build"; return 1; }
    commands="$(grep '"command":' "$folder/compile_commands.json" | grep -F "$root/src/")"
    [[ -n "$commands" ]] || { echo "$1 compiles no plug-in source"; return 1; }
    ! grep -vE -- ' -O[23] ' <<<"$commands"
}

# The Windows libraries may import only the system's own DLLs, export both entry names and carry no
# symbols or debug information.
check_dll() {
    local dll="$1"
    shift
    local allowed=" kernel32.dll msvcrt.dll $* " imports exports name
    imports="$(objdump -p "$dll" | awk '/DLL Name:/ {print tolower($3)}')"
    for name in $imports; do
        [[ "$allowed" == *" $name "* ]] || { echo "$dll imports $name"; return 1; }
    done
    exports="$(objdump -p "$dll" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p')"
    grep -qw VSTPluginMain <<<"$exports" && grep -qw main <<<"$exports" || { echo "$dll lacks an entry export"; return 1; }
    objdump -t "$dll" | grep -q '^no symbols' && ! objdump -h "$dll" | grep -q ' \.debug' ||
        { echo "$dll is not stripped"; return 1; }
}

# A VST3 binary exports its factory and the platform's module entry and exit, all undecorated.
check_vst3_exports() {
    local binary="$1" exports name
    shift
    if [[ "$binary" == *.so ]]; then
        exports="$(nm -D --defined-only "$binary" | awk '$2 == "T" {print $3}')"
    else
        exports="$(objdump -p "$binary" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '{print $3}')"
    fi
    for name in GetPluginFactory "$@"; do
        grep -qx "$name" <<<"$exports" || { echo "$binary lacks the export $name"; return 1; }
    done
}

check_linux_exports() {
    local symbols
    symbols="$(nm -D --defined-only "$1")"
    grep -qE ' T VSTPluginMain$' <<<"$symbols" && grep -qE ' T main$' <<<"$symbols"
}

windows_builds() {
    local target folder editor_imports="user32.dll gdi32.dll comdlg32.dll ddraw.dll"
    for target in i686:win32 x86_64:win64; do
        folder="build-${target#*:}"
        # The cross-builds cannot run the patch tool, so their packages take the bank the Linux build made.
        build "$folder" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" -DBRELVOX_EDITOR=ON \
            -DBRELVOX_FACTORY_BANK="$root/build/factory.mkzb" || return 1
        optimised_build "$folder" || return 1
        check_dll "$root/$folder/brelvox-headless.dll" || return 1
        check_dll "$root/$folder/brelvox.dll" $editor_imports || return 1
        check_vst3_exports "$(ls "$root/$folder"/brelvox.vst3/Contents/*-win/brelvox.vst3)" InitDll ExitDll || return 1
    done
}

wine_prefix() {
    export WINEPREFIX="$root/build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE_D3D_CONFIG="renderer=gdi"
    [[ -f "$WINEPREFIX/system.reg" ]] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
    # A resident server makes each later run take a fraction of a second.
    wineserver -p
}

blackbox() {
    local launcher="$1" folder="$2" suffix="$3" host="$root/$2/vsthost$3" options=()
    [[ "$launcher" == wine ]] && options+=(--wine)
    "$root/tests/blackbox/run.sh" "${options[@]}" "$host" "$root/$folder/brelvox-headless.$4" "$root/build/blackbox/$folder/headless" &&
        "$root/tests/blackbox/run.sh" "${options[@]}" --editor "$host" "$root/$folder/brelvox.$4" "$root/build/blackbox/$folder/editor"
}

# Every build must render the demo phrase to the same samples.
same_demo_everywhere() {
    local reference="$root/build/blackbox/build/headless/demo.wav" other
    for other in "$root"/build/blackbox/build-win{32,64}/{headless,editor}/demo.wav "$root/build/blackbox/build/editor/demo.wav"; do
        cmp "$reference" "$other" || return 1
    done
}

# The editor on a virtual display: natively with X11, and both Windows builds with DirectDraw under Wine.
editor_x11() {
    "$root/tests/blackbox/editor_x11.sh" "$root/build" "$root/build/editor/x11"
}

editor_wine() {
    local folder
    for folder in build-win32 build-win64; do
        "$root/tests/blackbox/editor_wine.sh" "$root/$folder" "$root/build/editor/$folder" || return 1
    done
}

clap_editor_wine() {
    local folder
    for folder in build-win32 build-win64; do
        "$root/tests/blackbox/editor_in_host_tool.sh" clap --wine "$root/$folder" "$root/build/editor/clap-$folder" || return 1
    done
}

vst3_editor_wine() {
    local folder
    for folder in build-win32 build-win64; do
        "$root/tests/blackbox/editor_in_host_tool.sh" vst3 --wine "$root/$folder" "$root/build/editor/vst3-$folder" || return 1
    done
}

ardour_scan() {
    local plugin="$root/build/brelvox-headless.so" report
    # The scanner ignores files younger than a second.
    sleep 1
    report="$(XDG_CACHE_HOME="$root/build/ardour-cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
        timeout 120 /usr/lib/ardour7/ardour-vst-scanner -v -f "$plugin" 2>&1)" || { echo "$report"; return 1; }
    grep '<VST2Info' <<<"$report"
    grep -q 'category="Instrument"' <<<"$report" && grep -q 'n_midi_inputs="1"' <<<"$report" &&
        grep -q 'is_instrument="1"' <<<"$report" && grep -q 'n_outputs="2"' <<<"$report"
}

# The VST3 bundle as Ardour's own VST3 scanner sees it.
ardour_scan_vst3() {
    local bundle="$root/build/brelvox.vst3" report
    sleep 1
    report="$(XDG_CACHE_HOME="$root/build/ardour-cache" LD_LIBRARY_PATH=/usr/lib/ardour7 \
        timeout 120 /usr/lib/ardour7/ardour-vst3-scanner -v -f "$bundle" 2>&1)" || { echo "$report"; return 1; }
    grep '<VST3Info' <<<"$report"
    grep -q 'category="Instrument' <<<"$report" && grep -q 'n_midi_inputs="1"' <<<"$report" &&
        grep -q ' n_outputs="2"' <<<"$report" && grep -q ' n_inputs="0"' <<<"$report"
}

# Steinberg's validator, its plain and its extensive tests, on the Linux bundle or, under Wine, on a
# Windows one; it exits non-zero on any failure.
# validate ARGUMENTS...: one validator run within vst3_validator, its output added to the log. Now and then Wine
# fails to start a program at all ("could not be started", nothing run); such a start is tried again, twice at most.
validate() {
    local attempt status
    for attempt in 1 2 3; do
        "${validator[@]}" "$@" >"$log.run" 2>&1
        status=$?
        cat "$log.run" >>"$log"
        grep -q "could not be started" "$log.run" || break
    done
    return "$status"
}

vst3_validator() {
    local folder="$1" formats="${BRELVOX_FORMAT_TOOLS:-$root/../shared/tools/formats}" validator=() bundle log
    bundle="$root/$folder/brelvox.vst3" log="$root/$folder/vst3-validator.log"
    case "$folder" in
    build-win32) validator=(wine "$formats/win32/validator.exe") bundle="Z:$bundle" ;;
    build-win64) validator=(wine "$formats/win64/validator.exe") bundle="Z:$bundle" ;;
    *) validator=("$formats/validator") ;;
    esac
    : >"$log"
    validate "$bundle" && validate -e "$bundle"
    local status=$?
    grep 'Result:' "$log" | tr -d '\r'
    [[ $status -eq 0 ]] || grep -B5 -i 'failed' "$log" | tail -40
    return $status
}

# The VST3 bundle sounds as the VST 2 build does, natively and for both DLLs under Wine, and keeps its
# state; then the validator passes each Windows bundle.
vst3_checks() {
    "$root/tests/blackbox/vst3_checks.sh" "$root/build" "$root/build/blackbox/vst3" || return 1
    local folder
    for folder in build-win32 build-win64; do
        "$root/tests/blackbox/vst3_checks.sh" --wine "$root/$folder" "$root/build/blackbox/vst3-$folder" &&
            vst3_validator "$folder" || return 1
    done
}

step "install packages" install_all
step "linux build" build build -DBRELVOX_EDITOR=ON -DBRELVOX_TESTS=ON
step "linux exports" check_linux_exports "$root/build/brelvox-headless.so"
step "vst3 linux exports" check_vst3_exports "$root/build/brelvox.vst3/Contents/x86_64-linux/brelvox.so" ModuleEntry ModuleExit
step "optimised by default" optimised_build build
step "unit tests" unit_tests build
step "sanitizer build" build build-asan -DBRELVOX_EDITOR=ON -DBRELVOX_TESTS=ON -DBRELVOX_SANITIZE=ON
step "sanitizer unit tests" sanitized_unit_tests
step "thread sanitizer shell tests" thread_sanitized_shell_tests
step "windows builds" windows_builds
step "wine prefix" wine_prefix
step "black-box linux" blackbox native build "" so
step "black-box windows 32-bit" blackbox wine build-win32 .exe dll
step "black-box windows 64-bit" blackbox wine build-win64 .exe dll
step "black-box audio, default bank and agreement" "$root/tests/blackbox/host_checks.sh" "$root"
step "factory bank" "$root/tests/blackbox/factory_bank_checks.sh" "$root/build/vsthost" "$root/build/brelvox-headless.so" \
    "$root/build/factory.mkzb" "$root/build/brelvox-patch" "$root/build/wavcheck" "$root/build/blackbox/factory-bank"
step "same demo samples on every build" same_demo_everywhere
step "editor under xvfb" editor_x11
step "editor under wine" editor_wine
step "lv2 editor under xvfb" "$root/tests/blackbox/editor_lv2.sh" "$root/build" "$root/build/editor/lv2"
step "clap editor under xvfb" "$root/tests/blackbox/editor_in_host_tool.sh" clap "$root/build" "$root/build/editor/clap"
step "clap editor under wine" clap_editor_wine
step "vst3 editor under xvfb" "$root/tests/blackbox/editor_in_host_tool.sh" vst3 "$root/build" "$root/build/editor/vst3"
step "vst3 editor under wine" vst3_editor_wine
step "ardour scanner" ardour_scan
step "clap: clap-info and qtractor's scanner" "$root/tests/blackbox/clap_checks.sh" "$root/build" "$root/build/blackbox/clap"
step "clap: the same samples as vst 2, and state" "$root/tests/blackbox/clap_renders.sh" "$root/build" "$root/build/blackbox/clap-renders"
step "clap: windows 32-bit under wine" "$root/tests/blackbox/clap_renders.sh" --wine "$root/build-win32" "$root/build/blackbox/clap-win32"
step "clap: windows 64-bit under wine" "$root/tests/blackbox/clap_renders.sh" --wine "$root/build-win64" "$root/build/blackbox/clap-win64"
step "ardour vst3 scanner" ardour_scan_vst3
step "vst3 validator" vst3_validator build
step "vst3: the same samples as vst 2, state, windows bundles" vst3_checks
step "ardour session plays both linux builds" "$root/tests/blackbox/ardour_session.sh" "$root/build/wavcheck" \
    "$root/build/blackbox/ardour" "$root/build/brelvox-headless.so" "$root/build/brelvox.so"
step "install under a prefix and for one user" "$root/tests/blackbox/install_checks.sh" "$root" "$root/build/blackbox/install"
step "packages" bash "$root/scripts/package.sh"
step "packages: contents, install and loading" "$root/tests/blackbox/package_checks.sh" "$root" "$root/build/blackbox/packages"
step "lv2 bundle: validation and the same samples as vst 2" "$root/tests/blackbox/lv2_checks.sh" "$root/build" "$root/build/blackbox/lv2"
step "lv2 in ardour: chord, presets, state" "$root/tests/blackbox/ardour_lv2.sh" "$root/build" "$root/build/blackbox/ardour-lv2"
step "vst3 in ardour: chord, program list, state" "$root/tests/blackbox/ardour_vst3.sh" "$root/build" "$root/build/blackbox/ardour-vst3"
step "fuzzing and torture under the sanitizers" "$root/scripts/hardening.sh"
wineserver -k 2>/dev/null

echo "test.sh: $((SECONDS - started)) s${failed:+, failed: ${failed[*]}}"
echo "test.sh: ${#passed[@]} passed, ${#failed[@]} failed"
[[ ${#failed[@]} -eq 0 ]]
