# Sourced by the Ardour checks. Ardour 7.3's export now and then corrupts the heap, and ardour7-lua then
# aborts at some later allocation, often while it tears down after the script has done all its work.
# So a run is judged by the completion line its script prints (session_support.lua's complete) and by
# the files the check then verifies, never by the tool's exit status.
kScriptComplete="brelvox: script complete"

# ardour_script [--fresh PATH]... SCRIPT LOG [NAME=VALUE]...: runs ardour7-lua SCRIPT with the variables
# NAME=VALUE added to the environment, its messages in LOG. An exit after the completion line passes,
# saying so if the status was not 0. A run that stops before the line is run again, up to two more
# times, since the export's corruption also strikes before the line in a few runs in a hundred; the
# messages of run N are kept in LOG.N. Each PATH (what a run writes afresh) is removed before each run.
ardour_script() {
    local fresh=() script log attempt status
    while [[ "${1-}" == --fresh ]]; do
        fresh+=("$2")
        shift 2
    done
    script="$1" log="$2"
    shift 2
    for attempt in 1 2 3; do
        rm -rf "${fresh[@]}"
        env "$@" timeout 120 ardour7-lua "$script" >"$log" 2>&1
        status=$?
        if grep -qxF "$kScriptComplete" "$log"; then
            [[ $status -eq 0 ]] || echo "ardour7-lua exited with status $status after $(basename "$script")" \
                "completed: Ardour's own teardown crash, so the run is judged by its output"
            return 0
        fi
        echo "$(basename "$script") stopped before completing (status $status):"
        grep -v '^\[' "$log" | tail -n 20
        cp "$log" "$log.$attempt"
        ((attempt < 3)) && echo "running $(basename "$script") again (attempt $((attempt + 1)) of 3)"
    done
    return 1
}
