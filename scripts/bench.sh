#!/usr/bin/env bash
# Measures the render cost on one pinned core, each figure the median of several runs:
#   engine    nanoseconds per voice-sample of the block render (built-in and heavy patch, 8 voices), the
#             idle 8-voice engine and the noise floor, for this tree and, with --baseline, for an older
#             commit built beside it and measured in the same run;
#   plug-in   CPU milliseconds per audio second through the VST 2 interface (8 held notes, and idle with no
#             notes) for brelvox and, when installed, amsynth and ZynAddSubFX, with the ratios;
#   windows   the same plug-in figures for the 32-bit and 64-bit DLLs under Wine, each with its own vsthost,
#             when mingw-w64 and Wine are installed.
# usage: bench.sh [--baseline COMMIT] [--core N] [--runs N] [--no-windows]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
folder="$root/build-bench"
baseline="" core="$(($(nproc) - 1))" runs=3 windows=1
while [[ $# -gt 0 ]]; do
    case "$1" in
    --baseline) baseline="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --no-windows) windows=0; shift ;;
    *) echo "usage: bench.sh [--baseline COMMIT] [--core N] [--runs N] [--no-windows]" >&2; exit 2 ;;
    esac
done
amsynth=/usr/lib/vst/amsynth_vst.so
zynaddsubfx=/usr/lib/vst/ZynAddSubFX.so
pinned=(taskset -c "$core")
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

install_packages cmake g++ libx11-dev libbenchmark-dev python3 util-linux
install_packages --no-install-recommends amsynth || echo "amsynth not installed"
install_packages --no-install-recommends zynaddsubfx-vst || echo "ZynAddSubFX not installed"

# build_bench SOURCE FOLDER: the Release benchmarks, headless plug-in and host tool of a source tree.
build_bench() {
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=Release -DBRELVOX_BENCH=ON -DBRELVOX_TESTS=OFF -DBRELVOX_EDITOR=OFF \
        >/dev/null
    cmake --build "$2" -j"$jobs" --target bench_engine_render brelvox-headless vsthost >/dev/null
}

build_bench "$root" "$folder"
if [[ -n $baseline ]]; then
    # The baseline is a detached worktree of the commit, rebuilt only when the commit changes.
    commit="$(git -C "$root" rev-parse "$baseline^{commit}")"
    if [[ "$(git -C "$folder/baseline-src" rev-parse HEAD 2>/dev/null)" != "$commit" ]]; then
        git -C "$root" worktree remove --force "$folder/baseline-src" 2>/dev/null || rm -rf "$folder/baseline-src"
        git -C "$root" worktree add --detach "$folder/baseline-src" "$commit" >/dev/null 2>&1
    fi
    build_bench "$folder/baseline-src" "$folder/baseline"
fi
results="$folder/results"
rm -rf "$results"
mkdir -p "$results"

# --- engine: block render, idle engine and noise floor -------------------------------------------------
engine_filter='^(engineSquarePatch/8|engineHeavyPatch/8|engineIdle/8|noiseFloor/8)$'
for ((run = 1; run <= runs; ++run)); do
    for build in new ${baseline:+baseline}; do
        program="$folder/bench/bench_engine_render"
        [[ $build == baseline ]] && program="$folder/baseline/bench/bench_engine_render"
        "${pinned[@]}" "$program" --benchmark_filter="$engine_filter" --benchmark_format=json \
            >"$results/engine-$build-$run.json" 2>/dev/null
    done
done

# --- plug-in: vsthost bench, 8 held notes and idle -------------------------------------------------------
# plugin_bench NAME LAUNCHER... -- HOST PLUGIN: one line per run and note count in $results/plugins.txt.
plugin_bench() {
    local name="$1" launcher=() notes seconds line
    shift
    while [[ $1 != -- ]]; do launcher+=("$1"); shift; done
    shift
    for notes in 8 0; do
        # Idle costs little, and Windows counts process time in coarse ticks: longer runs keep the clock's
        # granularity out of the figure.
        seconds=20
        [[ $notes == 0 ]] && seconds=120
        [[ ${#launcher[@]} -gt 0 ]] && seconds=$((seconds * 5))
        line="$("${pinned[@]}" "${launcher[@]}" "$1" bench "$2" --notes "$notes" --seconds "$seconds" 2>/dev/null |
            tr -d '\r' | grep 'per audio second')"
        echo "$name $notes $(sed 's/.* \([0-9.]*\) CPU seconds per audio second.*/\1/' <<<"$line")" >>"$results/plugins.txt"
    done
}

for ((run = 1; run <= runs; ++run)); do
    plugin_bench brelvox -- "$folder/vsthost" "$folder/brelvox-headless.so"
    [[ -n $baseline ]] && plugin_bench brelvox-baseline -- "$folder/baseline/vsthost" "$folder/baseline/brelvox-headless.so"
    [[ -f $amsynth ]] && plugin_bench amsynth -- "$folder/vsthost" "$amsynth"
    [[ -f $zynaddsubfx ]] && plugin_bench ZynAddSubFX -- "$folder/vsthost" "$zynaddsubfx"
done

# --- windows: both DLLs under Wine with their own vsthost --------------------------------------------------
if [[ $windows == 1 ]] && command -v wine >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; then
    export WINEPREFIX="$folder/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [[ -f "$WINEPREFIX/system.reg" ]] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
    wineserver -p
    for target in i686:win32 x86_64:win64; do
        cmake -S "$root" -B "$folder-${target#*:}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DBRELVOX_EDITOR=OFF >/dev/null
        cmake --build "$folder-${target#*:}" -j"$jobs" --target brelvox-headless vsthost >/dev/null
    done
    for ((run = 1; run <= runs; ++run)); do
        for target in win32 win64; do
            plugin_bench "brelvox-$target" wine -- "$folder-$target/vsthost.exe" "$folder-$target/brelvox-headless.dll"
        done
    done
    wineserver -k 2>/dev/null || true
fi

# --- table ---------------------------------------------------------------------------------------------------
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores; pinned to core $core;" \
    "median of $runs runs"
python3 - "$results" "$baseline" <<'EOF'
import glob, json, statistics, sys
results, baseline = sys.argv[1], sys.argv[2]

def engine(build):
    figures = {}
    for path in glob.glob(f"{results}/engine-{build}-*.json"):
        for b in json.load(open(path))["benchmarks"]:
            name = b["name"]
            if "voice_samples" in b:
                figures.setdefault(name, []).append(b["voice_samples"] * 1e9)
            if "cpu_per_audio_second" in b:
                figures.setdefault(name, []).append(b["cpu_per_audio_second"] * 1e3)
    return {name: statistics.median(values) for name, values in figures.items()}

plugins = {}
for line in open(f"{results}/plugins.txt"):
    name, notes, value = line.split()
    plugins.setdefault((name, int(notes)), []).append(float(value) * 1e3)
plugin = {key: statistics.median(values) for key, values in plugins.items()}

new = engine("new")
old = engine("baseline") if baseline else {}
print("\nEngine block render, ns per voice-sample (8 voices):")
print(f"  {'':22} {'this tree':>10} {'baseline':>10} {'speed-up':>9}")
for name, label in (("engineSquarePatch/8", "built-in patch"), ("engineHeavyPatch/8", "heavy patch")):
    if name in old:
        print(f"  {label:22} {new[name]:10.2f} {old[name]:10.2f} {old[name] / new[name]:8.2f}x")
    else:
        print(f"  {label:22} {new[name]:10.2f}")
floor = new["noiseFloor/8"]
print(f"\nIdle floor (noise generator stepped 8 x 512 times per block): {floor:.3f} CPU ms per audio second")
print(f"Idle engine, 8 voices: {new['engineIdle/8']:.3f} CPU ms per audio second ({new['engineIdle/8'] / floor:.2f}x the floor)")

print("\nThrough vsthost bench, CPU ms per audio second (48 kHz, blocks of 512):")
print(f"  {'':28} {'8 notes':>9} {'idle':>9}")
names = []
for name, _ in plugin:
    if name not in names:
        names.append(name)
for name in names:
    print(f"  {name:28} {plugin[(name, 8)]:9.3f} {plugin[(name, 0)]:9.3f}")
ours = (plugin[("brelvox", 8)], plugin[("brelvox", 0)])
print("\nRatios:")
for peer in ("amsynth", "ZynAddSubFX"):
    if (peer, 8) in plugin:
        print(f"  {peer}: 8 notes {plugin[(peer, 8)] / ours[0]:.2f}x cheaper; idle brelvox / {peer} {ours[1] / plugin[(peer, 0)]:.2f}")
print(f"  idle brelvox / idle floor: {ours[1] / floor:.2f}")
if ("brelvox-baseline", 8) in plugin:
    base = (plugin[("brelvox-baseline", 8)], plugin[("brelvox-baseline", 0)])
    print(f"  brelvox against the baseline: 8 notes {base[0] / ours[0]:.2f}x faster, idle {base[1] / ours[1]:.2f}x faster")
EOF

# --- priority inversion ----------------------------------------------------------------------------------
# The worst block time of a SCHED_FIFO audio thread beside a bursting real-time job on one CPU, without and
# then with an interface thread calling the plug-in (needs SCHED_FIFO; says so when it is missing).
cmake --build "$folder" -j"$jobs" --target rtprobe brelvox-headless >/dev/null
"$folder/bench/rtprobe" "$folder/brelvox-headless.so" --seconds 5
