#!/usr/bin/env bash
# Measures the render cost against the peers and against the goals, on one pinned core. Every figure is the
# median of several rounds; within a round each subject is measured once, one after the other (A B C A B C ...),
# and every ratio is taken within a round before its median, so that a slow phase of the machine falls on both
# sides of it. The figures:
#   engine    ns per voice-sample of the block render (built-in and heavy patch, 8 voices and 1), the idle
#             8-voice engine and the noise floor, for this tree and, with --baseline, an older commit built beside
#             it;
#   plug-in   CPU ms per audio second through vsthost bench (VST 2) and lv2bench (LV2): the built-in patch at 8,
#             2 and 1 notes and idle; every program of the factory bank (build/factory.mkzb) at 8 notes through
#             both fronts (and the baseline's through VST 2), each slice of 16 programs measured beside
#             ZynAddSubFX's default; amsynth,
#             ZynAddSubFX and synthv1 (LV2) at their defaults;
#   windows   the built-in patch at 8 notes and idle for the 32-bit and 64-bit DLLs under Wine, each beside the
#             Linux build;
# then every goal, met or with its gap. Five rounds take about 3 minutes on top of the builds (about 2 minutes
# the first time, with both Windows builds); --no-windows saves about a third.
# usage: bench.sh [--baseline COMMIT] [--core N] [--rounds N] [--no-windows]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
folder="$root/build-bench"
baseline="" core="$(($(nproc) - 1))" rounds=5 windows=1
while [[ $# -gt 0 ]]; do
    case "$1" in
    --baseline) baseline="$2"; shift 2 ;;
    --core) core="$2"; shift 2 ;;
    --rounds) rounds="$2"; shift 2 ;;
    --no-windows) windows=0; shift ;;
    *) echo "usage: bench.sh [--baseline COMMIT] [--core N] [--rounds N] [--no-windows]" >&2; exit 2 ;;
    esac
done
((rounds >= 1)) || { echo "bench.sh needs at least one round" >&2; exit 2; }
amsynth=/usr/lib/vst/amsynth_vst.so
zynaddsubfx=/usr/lib/vst/ZynAddSubFX.so
synthv1=http://synthv1.sourceforge.net/lv2
pinned=(taskset -c "$core")
jobs=$(($(nproc) < 6 ? $(nproc) : 6))
started=$SECONDS

install_packages cmake g++ libx11-dev libbenchmark-dev python3 util-linux pkg-config lv2-dev liblilv-dev
for peer in amsynth zynaddsubfx-vst synthv1-lv2; do
    install_packages --no-install-recommends "$peer" || echo "$peer not installed"
done

# build_bench SOURCE FOLDER TARGET...: a Release build of a source tree with its benchmarks.
build_bench() {
    local source="$1" build="$2"
    shift 2
    cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBRELVOX_BENCH=ON -DBRELVOX_TESTS=OFF \
        -DBRELVOX_EDITOR=OFF >/dev/null
    cmake --build "$build" -j"$jobs" "$@" >/dev/null
}

build_bench "$root" "$folder"
if [[ -n $baseline ]]; then
    # The baseline is a detached worktree of the commit, rebuilt only when the commit changes.
    commit="$(git -C "$root" rev-parse "$baseline^{commit}")"
    if [[ "$(git -C "$folder/baseline-src" rev-parse HEAD 2>/dev/null)" != "$commit" ]]; then
        git -C "$root" worktree remove --force "$folder/baseline-src" 2>/dev/null || rm -rf "$folder/baseline-src"
        git -C "$root" worktree add --detach "$folder/baseline-src" "$commit" >/dev/null 2>&1
    fi
    build_bench "$folder/baseline-src" "$folder/baseline" --target bench_engine_render brelvox-headless vsthost
fi
bank="$folder/factory.mkzb"
[[ -f $bank ]] || { echo "no factory bank at $bank" >&2; exit 1; }
# The LV2 bundle alone (the built-in programs), and a copy that finds the factory bank beside it.
rm -rf "$folder/lv2-builtin" "$folder/lv2-bank"
mkdir -p "$folder/lv2-builtin" "$folder/lv2-bank"
cp -r "$folder/brelvox.lv2" "$folder/lv2-builtin/"
cp -r "$folder/brelvox.lv2" "$folder/lv2-bank/"
cp "$bank" "$folder/lv2-bank/brelvox.lv2/default.mkzb"
lv2bench=()
[[ -x "$folder/bench/lv2bench" ]] && lv2bench=("${pinned[@]}" "$folder/bench/lv2bench")

windows_hosts=()
if [[ $windows == 1 ]] && command -v wine >/dev/null && command -v i686-w64-mingw32-g++-posix >/dev/null; then
    export WINEPREFIX="$folder/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    [[ -f "$WINEPREFIX/system.reg" ]] || { wineboot -i >/dev/null 2>&1; wineserver -w; }
    wineserver -p
    for target in i686:win32 x86_64:win64; do
        cmake -S "$root" -B "$folder-${target#*:}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-${target%%:*}.cmake" \
            -DCMAKE_BUILD_TYPE=Release -DBRELVOX_EDITOR=OFF >/dev/null
        cmake --build "$folder-${target#*:}" -j"$jobs" --target brelvox-headless vsthost >/dev/null
        windows_hosts+=("${target#*:}")
    done
fi
echo "built in $((SECONDS - started)) s; measuring $rounds rounds on core $core"

results="$folder/results"
rm -rf "$results"
mkdir -p "$results"
# Lines "ROUND SUBJECT NOTES VALUE" (CPU seconds per audio second) and "ROUND program:FRONT N VALUE NAME".
figures="$results/figures.txt"

# figure ROUND SUBJECT NOTES SECONDS LAUNCHER... : one vsthost or lv2bench figure of a whole plug-in.
figure() {
    local round="$1" subject="$2" notes="$3" seconds="$4" value
    shift 4
    value="$("${pinned[@]}" "$@" --notes "$notes" --seconds "$seconds" 2>/dev/null | tr -d '\r' |
        sed -n 's/.* \([0-9.]*\) CPU seconds per audio second.*/\1/p')"
    [[ -n $value ]] || { echo "no figure for $subject at $notes notes" >&2; return 0; }
    echo "$round $subject $notes $value" >>"$figures"
}

# bank_slice ROUND FRONT FIRST COUNT: programs FIRST to FIRST + COUNT - 1 of the factory bank at 8 notes; the
# front "baseline" is the baseline's VST 2 plug-in in this tree's host.
bank_slice() {
    local round="$1" front="$2" first="$3" count="$4" library="$folder/brelvox-headless.so"
    [[ $front == baseline ]] && library="$folder/baseline/brelvox-headless.so"
    if [[ $front != lv2 ]]; then
        "${pinned[@]}" "$folder/vsthost" bench "$library" --bank "$bank" --first "$first" --programs "$count" \
            --seconds 2 2>/dev/null
    else
        LV2_PATH="$folder/lv2-bank" "${lv2bench[@]}" urn:tolvenar:brelvox --first "$first" --programs "$count" \
            --program-port program --seconds 2 2>/dev/null
    fi | sed -n "s/^program \([0-9]*\): \([0-9.]*\) CPU seconds per audio second:\{0,1\} *\(.*\)/$round program:$front \1 \2 \3/p" \
        >>"$figures"
}

engine_filter='^(engineSquarePatch/(1|2|8)|engineHeavyPatch/(1|8)|engineIdle/8|noiseFloor/8)$'
vst=("$folder/vsthost" bench)
for ((round = 1; round <= rounds; ++round)); do
    echo "round $round of $rounds ($((SECONDS - started)) s)"
    for build in new ${baseline:+baseline}; do
        program="$folder/bench/bench_engine_render"
        [[ $build == baseline ]] && program="$folder/baseline/bench/bench_engine_render"
        "${pinned[@]}" "$program" --benchmark_filter="$engine_filter" --benchmark_format=json \
            --benchmark_min_time=0.3 >"$results/engine-$build-$round.json" 2>/dev/null
    done
    # The built-in patch and the peers at their defaults.
    for notes in 8 2 1; do
        figure "$round" brelvox "$notes" 20 "${vst[@]}" "$folder/brelvox-headless.so"
        [[ -n $baseline ]] && figure "$round" brelvox-baseline "$notes" 20 "$folder/baseline/vsthost" bench \
            "$folder/baseline/brelvox-headless.so"
    done
    [[ -f $amsynth ]] && figure "$round" amsynth 8 10 "${vst[@]}" "$amsynth"
    if [[ ${#lv2bench[@]} -gt 0 ]]; then
        LV2_PATH="$folder/lv2-builtin" figure "$round" brelvox-lv2 8 20 "$folder/bench/lv2bench" urn:tolvenar:brelvox
        LV2_PATH=/usr/lib/lv2 figure "$round" synthv1 8 10 "$folder/bench/lv2bench" "$synthv1"
    fi
    # The bank through both fronts, each slice beside ZynAddSubFX.
    for ((first = 0; first < 128; first += 16)); do
        [[ -f $zynaddsubfx ]] && figure "$round" ZynAddSubFX 8 10 "${vst[@]}" "$zynaddsubfx"
        bank_slice "$round" vst "$first" 16
        [[ ${#lv2bench[@]} -gt 0 ]] && bank_slice "$round" lv2 "$first" 16
        [[ -n $baseline ]] && bank_slice "$round" baseline "$first" 16
    done
    # Idle: little to count, so longer runs keep the clock's granularity out of the figure.
    figure "$round" brelvox 0 120 "${vst[@]}" "$folder/brelvox-headless.so"
    [[ -n $baseline ]] && figure "$round" brelvox-baseline 0 120 "$folder/baseline/vsthost" bench \
        "$folder/baseline/brelvox-headless.so"
    [[ -f $amsynth ]] && figure "$round" amsynth 0 60 "${vst[@]}" "$amsynth"
    [[ -f $zynaddsubfx ]] && figure "$round" ZynAddSubFX 0 60 "${vst[@]}" "$zynaddsubfx"
    # Windows counts process time in coarse ticks, so its runs are five times longer; the Linux build beside
    # each is measured as long.
    for target in "${windows_hosts[@]}"; do
        for notes in 8 0; do
            seconds=100
            [[ $notes == 0 ]] && seconds=600
            figure "$round" "brelvox-linux-$target" "$notes" "$seconds" "${vst[@]}" "$folder/brelvox-headless.so"
            figure "$round" "brelvox-$target" "$notes" "$seconds" wine "$folder-$target/vsthost.exe" bench \
                "$folder-$target/brelvox-headless.dll"
        done
    done
done
[[ ${#windows_hosts[@]} -gt 0 ]] && { wineserver -k 2>/dev/null || true; }
echo "measured in $((SECONDS - started)) s in all"

echo
echo "CPU: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) cores; pinned to core $core;" \
    "median of $rounds rounds${baseline:+; baseline $baseline}"
python3 - "$results" "$rounds" "$baseline" <<'EOF'
import glob, json, statistics, sys
results, rounds, baseline = sys.argv[1], int(sys.argv[2]), sys.argv[3]
median = statistics.median

# engine[build][name][round]: ns per voice-sample, or CPU ms per audio second.
engine = {}
for path in glob.glob(f"{results}/engine-*-*.json"):
    build, round_ = path.rsplit("/", 1)[1][len("engine-"):-len(".json")].rsplit("-", 1)
    for b in json.load(open(path))["benchmarks"]:
        value = b["voice_samples"] * 1e9 if "voice_samples" in b else b["cpu_per_audio_second"] * 1e3
        engine.setdefault(build, {}).setdefault(b["name"], {})[int(round_)] = value

# plugin[(subject, notes)][round] in ms per audio second; bank[front][program][round]; slices of ZynAddSubFX.
plugin, bank, names, zyn_runs = {}, {}, {}, {}
for line in open(f"{results}/figures.txt"):
    parts = line.split(maxsplit=4)
    round_ = int(parts[0])
    if parts[1].startswith("program:"):
        front, program = parts[1].split(":")[1], int(parts[2])
        bank.setdefault(front, {}).setdefault(program, {})[round_] = float(parts[3]) * 1e3
        if len(parts) > 4 and parts[4].strip():
            names[program] = parts[4].strip().strip('"')
        continue
    key = (parts[1], int(parts[2]))
    if key == ("ZynAddSubFX", 8):
        zyn_runs.setdefault(round_, []).append(float(parts[3]) * 1e3)
    plugin.setdefault(key, {}).setdefault(round_, []).append(float(parts[3]) * 1e3)

def med(by_round):
    return median(at(by_round, r) for r in by_round)

def at(by_round, r):
    v = by_round[r]
    return median(v) if isinstance(v, list) else v

def paired(a, b):
    """The median over the rounds of a / b, each taken within its round."""
    ratios = [at(a, r) / at(b, r) for r in a if r in b]
    return median(ratios) if ratios else float("nan")

goals = []
def goal(text, measured, target, met, gap=""):
    goals.append((text, measured, target, "met" if met else f"not met{': ' + gap if gap else ''}"))

# --- engine
new, old = engine.get("new", {}), engine.get("baseline", {})
print("\nEngine block render, ns per voice-sample:")
print(f"  {'':24} {'this tree':>10} {'baseline':>10} {'speed-up':>9}")
for name, label in (("engineSquarePatch/8", "built-in patch, 8 voices"), ("engineHeavyPatch/8", "heavy patch, 8 voices"),
                    ("engineSquarePatch/1", "built-in patch, 1 voice"), ("engineHeavyPatch/1", "heavy patch, 1 voice")):
    if name not in new:
        continue
    line = f"  {label:24} {med(new[name]):10.2f}"
    if name in old:
        line += f" {med(old[name]):10.2f} {paired(old[name], new[name]):8.2f}x"
    print(line)
floor = med(new["noiseFloor/8"])
idle_engine = paired(new["engineIdle/8"], new["noiseFloor/8"])
print(f"\nIdle floor (noise generator stepped 8 x 512 times per block): {floor:.3f} CPU ms per audio second")
print(f"Idle engine, 8 voices: {med(new['engineIdle/8']):.3f} CPU ms per audio second ({idle_engine:.2f}x the floor)")
pool = None
if "engineSquarePatch/2" in new:
    # Per block, an engine of one voice against one of two, each voice playing: the pools' own noise included.
    pool = paired({r: v for r, v in new["engineSquarePatch/1"].items()},
                  {r: 2 * v for r, v in new["engineSquarePatch/2"].items()})
    print(f"Built-in patch, a pool of one voice against a pool of two, per block: {pool:.2f}")
heavy, square = med(new["engineHeavyPatch/8"]), med(new["engineSquarePatch/8"])
goal("heavy patch, ns per voice-sample", f"{heavy:.2f}", "<= 15", heavy <= 15, f"{heavy / 15:.2f}x the aim")
goal("built-in patch, ns per voice-sample", f"{square:.2f}", "<= 7", square <= 7, f"{square / 7:.2f}x the aim")

# --- plug-ins at their defaults
print("\nPlug-ins at their defaults, CPU ms per audio second (48 kHz, blocks of 512):")
print(f"  {'':28} {'8 notes':>9} {'2 notes':>9} {'1 note':>9} {'idle':>9}")
subjects = []
for subject, _ in plugin:
    if subject not in subjects:
        subjects.append(subject)
for subject in subjects:
    cells = [f"{med(plugin[(subject, n)]):9.3f}" if (subject, n) in plugin else f"{'':9}" for n in (8, 2, 1, 0)]
    print(f"  {subject:28} {' '.join(cells)}")
ours = plugin[("brelvox", 8)]
print("\nRatios (each within its round):")
for peer in ("amsynth", "ZynAddSubFX", "synthv1"):
    if (peer, 8) in plugin:
        print(f"  {peer} at 8 notes / brelvox's built-in patch: {paired(plugin[(peer, 8)], ours):.2f}x")
for peer in ("amsynth", "ZynAddSubFX"):
    if (peer, 0) in plugin:
        print(f"  idle brelvox / idle {peer}: {paired(plugin[('brelvox', 0)], plugin[(peer, 0)]):.2f}")
print(f"  idle brelvox / idle floor: {med(plugin[('brelvox', 0)]) / floor:.2f}")
if ("brelvox-lv2", 8) in plugin:
    print(f"  LV2 front / VST 2 front, built-in patch at 8 notes: {paired(plugin[('brelvox-lv2', 8)], ours):.2f}")
if ("brelvox-baseline", 8) in plugin:
    print(f"  baseline / this tree: 8 notes {paired(plugin[('brelvox-baseline', 8)], ours):.2f}x, "
          f"idle {paired(plugin[('brelvox-baseline', 0)], plugin[('brelvox', 0)]):.2f}x")
# Through the plug-in the 8-voice pool's noise, the idle floor, is paid whatever plays.
print(f"  1 note / 2 notes through the plug-in (8-voice pool): "
      f"{paired(plugin[('brelvox', 1)], plugin[('brelvox', 2)]):.2f}")
if pool is not None:
    goal("one voice / two voices (engine pools of 1 and 2)", f"{pool:.2f}", "<= 0.6", pool <= 0.6,
         f"{pool / 0.6:.2f}x the aim")

# --- the factory bank
for front, label in (("vst", "VST 2"), ("lv2", "LV2"), ("baseline", "baseline's VST 2")):
    if front not in bank:
        continue
    programs = bank[front]
    cost = {p: med(by_round) for p, by_round in programs.items()}
    ordered = sorted(cost, key=cost.get)
    q = statistics.quantiles(sorted(cost.values()), n=4, method="inclusive")
    print(f"\nFactory bank through the {label} front, {len(cost)} programs at 8 notes, CPU ms per audio second:")
    print(f"  minimum {cost[ordered[0]]:.3f}, quartiles {q[0]:.3f} / {q[1]:.3f} / {q[2]:.3f}, "
          f"maximum {cost[ordered[-1]]:.3f}")
    # Each program against ZynAddSubFX measured beside its slice, and the bank's median against the peers.
    def zyn_beside(p, r):
        runs = zyn_runs.get(r, [])
        return runs[min(p // 16, len(runs) - 1)] if runs else float("nan")
    against_zyn = {p: median(programs[p][r] / zyn_beside(p, r) for r in programs[p]) for p in programs} \
        if zyn_runs else {}
    print("  the five dearest:")
    for p in reversed(ordered[-5:]):
        ratio = f", {against_zyn[p]:.2f}x ZynAddSubFX's default" if against_zyn else ""
        print(f"    {p:3} {names.get(p, ''):24} {cost[p]:7.3f}{ratio}")
    medians = {r: median(programs[p][r] for p in programs if r in programs[p]) for r in range(1, rounds + 1)}
    if front != "vst":
        continue
    if "baseline" in bank:
        base = bank["baseline"]
        speedups = {p: median(base[p][r] / programs[p][r] for r in programs[p] if r in base[p]) for p in programs
                    if p in base}
        print(f"  against the baseline, per program: median speed-up {median(speedups.values()):.2f}x, "
              f"least {min(speedups.values()):.2f}x, most {max(speedups.values()):.2f}x; "
              f"the five dearest {', '.join(f'{speedups[p]:.2f}x' for p in reversed(ordered[-5:]))}")
    if against_zyn:
        dearest = max(against_zyn, key=against_zyn.get)
        worst = against_zyn[dearest]
        over = sum(1 for v in against_zyn.values() if v >= 1)
        goal("dearest factory program / ZynAddSubFX's default", f"{worst:.2f} (program {dearest})", "<= 0.8",
             worst <= 0.8 and over == 0, f"{worst / 0.8:.2f}x the aim, {over} programs dearer than ZynAddSubFX")
        ratio = paired(zyn_runs, medians)
        goal("ZynAddSubFX's default / median factory program", f"{ratio:.2f}", ">= 3", ratio >= 3,
             f"{3 / ratio:.2f}x too dear")
    if ("amsynth", 8) in plugin:
        ratio = paired(plugin[("amsynth", 8)], medians)
        goal("amsynth's default / median factory program", f"{ratio:.2f}", ">= 5", ratio >= 5,
             f"{5 / ratio:.2f}x too dear")
    if ("synthv1", 8) in plugin:
        ratio = paired(plugin[("synthv1", 8)], medians)
        print(f"  synthv1's default / median factory program: {ratio:.2f}x")
    if "lv2" in bank:
        lv2 = bank["lv2"]
        ratio = median(median(lv2[p][r] / programs[p][r] for r in lv2[p] if r in programs[p]) for p in lv2 if p in programs)
        print(f"  LV2 front / VST 2 front, median over the programs: {ratio:.2f}")

# --- windows
for target in ("win32", "win64"):
    if (f"brelvox-{target}", 8) not in plugin:
        continue
    ratios = [paired(plugin[(f"brelvox-{target}", n)], plugin[(f"brelvox-linux-{target}", n)]) for n in (8, 0)]
    print(f"\nbrelvox-headless.dll {target} under Wine (its own vsthost.exe), built-in patch, CPU ms per audio second:")
    for n, ratio in zip((8, 0), ratios):
        print(f"  {'8 notes' if n else 'idle':8} {med(plugin[(f'brelvox-{target}', n)]):8.3f} against Linux "
              f"{med(plugin[(f'brelvox-linux-{target}', n)]):8.3f}: {ratio:.2f}x")
    if target == "win32":
        for n, ratio in zip((8, 0), ratios):
            goal(f"32-bit DLL under Wine / Linux, {'playing' if n else 'idle'}", f"{ratio:.2f}", "<= 1.2",
                 ratio <= 1.2, f"{ratio / 1.2:.2f}x the aim")
print("\n(Wine counts process time in coarse ticks: take its figures to about 10 %.)")

print("\nGoals:")
width = max(len(g[0]) for g in goals)
for text, measured, target, verdict in goals:
    print(f"  {text:{width}}  {measured:>18}  {target:>6}  {verdict}")
print("  renders bit-identical: checked by the unit tests (render hashes, the fixed factory bank) and the "
      "cross-build agreement in scripts/test.sh, not here")
EOF

# --- priority inversion ----------------------------------------------------------------------------------
# The worst block time of a SCHED_FIFO audio thread beside a bursting real-time job on one CPU, without and
# then with an interface thread calling the plug-in (needs SCHED_FIFO; says so when it is missing).
"$folder/bench/rtprobe" "$folder/brelvox-headless.so" --seconds 5
echo "done in $((SECONDS - started)) s"
