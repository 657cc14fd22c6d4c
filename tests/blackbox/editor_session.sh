# Shell helpers for the editor checks: run "vsthost edit" in the background on an X display with no
# window manager (the host window then sits at the screen's corner), drive the mouse, and compare
# the screen with the editor's golden images. Sourced by every editor check.

# The checks choose the editor's scale themselves; the caller's settings would change every picture.
unset BRELVOX_UI_SCALE GDK_SCALE
golden="$(cd "$(dirname "${BASH_SOURCE[0]}")/../editor/golden" && pwd)"
editor_width=504
editor_height=352
# Window coordinates of the "Osc" tab and of Oscillator A's pulse width slider (parameter 16).
osc_tab=(178 270)
pulse_width=(150 30)
# Every page with the x coordinate of its tab, whose y is the Osc tab's.
pages=(editor_page0_main editor_page1_osc editor_page2_filter editor_page3_mod editor_page4_control)
tab_x=(127 178 239 299 364)
failures=0
session_pid=""

# start_editor NAME LAUNCHER... VSTHOST PLUGIN OPTIONS...: output in $work/NAME.txt.
start_editor() {
    session_output="$work/$1.txt"
    shift
    "$@" >"$session_output" 2>"$session_output.stderr" &
    session_pid=$!
    local i
    for i in $(seq 100); do
        grep -q "editor open" "$session_output" && return 0
        kill -0 "$session_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "the editor did not open:"; cat "$session_output" "$session_output.stderr"
    return 1
}

# Waits for the session and fails unless it ended with exit code 0.
finish_editor() {
    wait "$session_pid"
    local status=$?
    [[ $status -eq 0 ]] || { echo "vsthost exit code $status"; cat "$session_output.stderr"; }
    return $status
}

# A press long enough for the controls' polling loops to see.
click() {
    xdotool mousemove "$1" "$2" mousedown 1
    sleep 0.1
    xdotool mouseup 1
}

# A click as short as a touchpad tap: press and release reach the editor together.
quick_click() { xdotool mousemove "$1" "$2" click 1; }

# drag X Y DX: presses at (X, Y), moves right by DX in five steps, releases.
drag() {
    local x="$1" y="$2" step=$(($3 / 5)) i
    xdotool mousemove "$x" "$y" mousedown 1
    sleep 0.1
    for i in 1 2 3 4 5; do
        xdotool mousemove $((x + i * step)) "$y"
        sleep 0.05
    done
    sleep 0.1
    xdotool mouseup 1
}

# Pixels of the editor's area on the screen (as large as the image) that differ from the image.
screen_difference() {
    xwd -root -silent | convert xwd:- -crop "$(identify -format '%wx%h' "$1")+0+0" +repage "png:$work/screen.png" &&
        compare -metric AE "$work/screen.png" "$1" null: 2>&1
}

# scaled_golden NAME SCALE: the path of golden image NAME blown up SCALE times by pixel repetition.
scaled_golden() {
    local made="$work/golden-$2x/$1.png"
    [[ -f "$made" ]] || { mkdir -p "$work/golden-$2x" && convert "$golden/$1.png" -sample "$(($2 * 100))%" "$made"; }
    echo "$made"
}

# click_at SCALE X Y: a click in the middle of the editor's pixel (X, Y) at SCALE.
click_at() { click $(($2 * $1 + $1 / 2)) $(($3 * $1 + $1 / 2)); }

# drag_at SCALE X Y DX: the drag that moves DX pixels of the editor at SCALE.
drag_at() { drag $(($2 * $1 + $1 / 2)) $(($3 * $1 + $1 / 2)) $(($4 * $1)); }

# shows_every_page SCALE: a click at each tab's place at SCALE shows its page blown up, main page last.
shows_every_page() {
    local scale="$1" page
    for page in 1 2 3 4 0; do
        click_at "$scale" "${tab_x[page]}" "${osc_tab[1]}" &&
            screen_shows "$(scaled_golden "${pages[page]}" "$scale")" || return 1
    done
}

# screen_shows GOLDEN: true once the editor's area equals the golden image, within about 3 s.
screen_shows() {
    local difference i
    for i in $(seq 30); do
        difference="$(screen_difference "$1")"
        [[ "$difference" == 0 ]] && return 0
        sleep 0.1
    done
    cp "$work/screen.png" "$work/mismatch-$(basename "$1")"
    echo "the screen differs from $(basename "$1") in $difference pixels (saved as mismatch-$(basename "$1"))"
    return 1
}

# Waits until the editor's window shows its main page, so that the mouse finds a drawn window.
shows_main_page() { screen_shows "$golden/editor_page0_main.png"; }

image_equals() {
    local difference
    difference="$(compare -metric AE "$1" "$2" null: 2>&1)"
    [[ "$difference" == 0 ]] || { echo "$(basename "$1") differs from $(basename "$2") in $difference pixels"; return 1; }
}

parameter_value() { tr -d '\r' <"$1" | sed -n "s/^parameter $2: //p"; }

# The session reported a gesture on index and left the parameter above its start value.
dragged_parameter() {
    local output="$1" index="$2" start="$3" value
    tr -d '\r' <"$output" | grep -A1 -x "host: beginEdit $index" | grep -qx "host: endEdit $index" ||
        { echo "no beginEdit/endEdit pair for $index:"; grep '^host:' "$output"; return 1; }
    value="$(parameter_value "$output" "$index")"
    awk -v v="$value" -v s="$start" 'BEGIN { exit !(v > s) }' ||
        { echo "parameter $index is $value, expected above $start"; return 1; }
}

# check NAME COMMAND...: runs one case.
check() {
    local name="$1"
    shift
    if "$@"; then
        echo "ok   $name"
    else
        echo "FAIL $name"
        failures=$((failures + 1))
        [[ -n "$session_pid" ]] && kill "$session_pid" 2>/dev/null
    fi
    session_pid=""
}
