#!/usr/bin/env bash
# Measures the render cost: nanoseconds per voice-sample of the voice render and of the engine's block
# render (built-in and heavy patch, 1, 8 and 16 voices), then CPU seconds per audio second of a held
# chord through the VST 2 interface, for brelvox and, when it is installed, amsynth in the same run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/packages.sh"
folder="$root/build-bench"
amsynth=/usr/lib/vst/amsynth_vst.so

install_packages cmake g++ libx11-dev libbenchmark-dev
install_packages --no-install-recommends amsynth || echo "amsynth not installed; measuring brelvox alone"
cmake -S "$root" -B "$folder" -DCMAKE_BUILD_TYPE=Release -DBRELVOX_BENCH=ON -DBRELVOX_TESTS=OFF >/dev/null
cmake --build "$folder" -j"$(nproc)" --target bench_voice bench_engine_render brelvox-headless vsthost >/dev/null
echo "cores: $(nproc)"
"$folder/bench/bench_voice"
"$folder/bench/bench_engine_render"
for notes in 1 8 16; do
    echo "brelvox: $("$folder/vsthost" bench "$folder/brelvox-headless.so" --notes "$notes" --seconds 10)"
    if [[ -f $amsynth ]]; then
        echo "amsynth: $("$folder/vsthost" bench "$amsynth" --notes "$notes" --seconds 10)"
    fi
done

# Priority inversion: the worst block time of a SCHED_FIFO audio thread beside a bursting real-time job
# on one CPU, without and then with an interface thread calling the plug-in (needs SCHED_FIFO; says so
# when it is missing).
cmake --build "$folder" -j"$(nproc)" --target rtprobe brelvox-headless >/dev/null
"$folder/bench/rtprobe" "$folder/brelvox-headless.so" --seconds 5
