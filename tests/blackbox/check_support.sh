# Shared by the black-box scripts that analyse what vsthost renders. The sourcing script sets host
# (the vsthost program), launcher (an array: empty, or wine) and work (its folder).
failures=0

# vsthost ARGUMENTS...: runs the host tool, its messages kept in $work/stderr.txt. Now and then Wine fails to
# start a program at all ("could not be started", nothing run); such a start is tried again, twice at most.
vsthost() {
    local attempt status
    for attempt in 1 2 3; do
        "${launcher[@]}" "$host" "$@" 2>"$work/stderr.txt" | tr -d '\r'
        status=${PIPESTATUS[0]}
        [[ ${#launcher[@]} -gt 0 ]] && grep -q "could not be started" "$work/stderr.txt" || break
    done
    return "$status"
}

# render NAME EVENTS [OPTIONS...]: renders $work/NAME.wav on a host thread from EVENTS, event lines
# separated by ';'.
render() {
    local name="$1" events="$2"
    shift 2
    tr ';' '\n' <<<"$events" >"$work/$name.txt"
    vsthost render "$plugin" --events "$work/$name.txt" --out "$work/$name.wav" --thread "$@" >"$work/$name.out" ||
        { echo "render $name failed:"; cat "$work/$name.out" "$work/stderr.txt"; return 1; }
}

# expect NAME COMMAND...: counts a failure unless COMMAND succeeds; shows what it printed either way.
expect() {
    local name="$1" output status
    shift
    output="$("$@" 2>&1)"
    status=$?
    if [[ $status -eq 0 ]]; then
        echo "ok   $name"
    else
        echo "FAIL $name"
        failures=$((failures + 1))
    fi
    [[ -z "$output" ]] || sed 's/^/       /' <<<"$output"
    return "$status"
}

# differ A B: the two renders are readable and not bit-identical.
differ() {
    "$wavcheck" same "$1" "$2"
    [[ $? -eq 1 ]]
}
