#!/usr/bin/env bash
# The editor in a Linux host under Xvfb: what it shows, and what clicks and drags do.
# usage: editor_x11.sh BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there is no display)
set -u
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    # Without -noreset the server resets whenever its last client leaves, failing the next connection.
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$@"
fi
[[ $# -eq 2 ]] || { echo "usage: editor_x11.sh BUILD-FOLDER WORKDIR" >&2; exit 2; }
build="$1" host="$1/vsthost" plugin="$1/brelvox.so" work="$2"
mkdir -p "$work"
source "$(dirname "$0")/editor_session.sh"

opens_on_main_page() {
    start_editor open "$host" edit "$plugin" --seconds 2 --png "$work/open.png" &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor &&
        image_equals "$work/open.png" "$golden/editor_page0_main.png"
}

tab_and_drag() {
    local start
    start_editor drag "$host" edit "$plugin" --seconds 4 && shows_main_page &&
        click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" &&
        drag "${pulse_width[@]}" 50 && finish_editor &&
        start="$(parameter_value "$work/open.txt" 16)" && dragged_parameter "$session_output" 16 "$start"
}

quick_click_on_a_tab() {
    start_editor quick "$host" edit "$plugin" --seconds 2 && shows_main_page &&
        quick_click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" && finish_editor
}

# The host selects a program while the editor is open (half a second into the audio, which starts
# before the editor opens): the status box names it.
shows_the_program() {
    echo "24000 program 35" >"$work/program35.events"
    start_editor program "$host" edit "$plugin" --seconds 3 --events "$work/program35.events" &&
        screen_shows "$golden/editor_program_35.png" && finish_editor
}

# Ardour's parent window starts at 1 x 1 and grows to the editor's size later.
survives_growing_parent() {
    start_editor small "$host" edit "$plugin" --seconds 2 --start-small &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor
}

# The host destroys its window, and the editor's with it, before it closes the editor.
survives_destroyed_parent() {
    start_editor destroyed "$host" edit "$plugin" --seconds 4 --audio && shows_main_page &&
        xdotool search --name '^vsthost$' windowclose && finish_editor &&
        grep -q '^parameter 79:' "$session_output"
}

# At 2x and 3x every page is its golden image blown up, clicks at the tabs' scaled places change the
# page, and a drag as long at the scale moves the slider to the step the drag at 1x reached.
# The session left parameter $1 where the drag at 1x left it.
same_step_as_at_1x() {
    local at1x value
    at1x="$(parameter_value "$work/drag.txt" "$1")" value="$(parameter_value "$session_output" "$1")"
    [[ -n "$value" && "$value" == "$at1x" ]] || { echo "parameter $1 is $value, at 1x $at1x"; return 1; }
}

scaled_pages() {
    local scale="$1"
    start_editor "scaled$scale" env BRELVOX_UI_SCALE="$scale" "$host" edit "$plugin" --seconds 8 &&
        grep -q "editor open: $((editor_width * scale))x$((editor_height * scale))" "$session_output" &&
        screen_shows "$(scaled_golden editor_page0_main "$scale")" && shows_every_page "$scale" &&
        click_at "$scale" "${osc_tab[@]}" && screen_shows "$(scaled_golden editor_page1_osc "$scale")" &&
        drag_at "$scale" "${pulse_width[@]}" 50 && finish_editor && same_step_as_at_1x 16
}

# The X server's Xft.dpi of 192 gives 2x; the user's BRELVOX_UI_SCALE wins over it.
desktop_resolution() {
    local status=0
    echo "Xft.dpi: 192" | xrdb -nocpp -merge || return 1
    { start_editor dpi "$host" edit "$plugin" --seconds 2 &&
        screen_shows "$(scaled_golden editor_page0_main 2)" && finish_editor &&
        start_editor dpi-override env BRELVOX_UI_SCALE=1 "$host" edit "$plugin" --seconds 2 &&
        grep -q "editor open: ${editor_width}x${editor_height}" "$session_output" && finish_editor; } || status=1
    xrdb -remove
    return $status
}

# The window system's own tests skip without a display; here they have one, so a skip fails.
window_system_tests() {
    local program="$build/tests/test_editor_x11"
    [[ -x "$program" ]] || { echo "no $program"; return 1; }
    "$program" --gtest_brief=1 >"$work/window_system.txt" 2>&1 || { cat "$work/window_system.txt"; return 1; }
    ! grep -q 'SKIPPED' "$work/window_system.txt" || { cat "$work/window_system.txt"; return 1; }
}

check window-system window_system_tests
check opens-on-main-page opens_on_main_page
check osc-tab-and-slider-drag tab_and_drag
check quick-click-on-a-tab quick_click_on_a_tab
check program-shown shows_the_program
check growing-parent survives_growing_parent
check destroyed-parent survives_destroyed_parent
check pages-at-2x scaled_pages 2
check pages-at-3x scaled_pages 3
check desktop-dpi-and-override desktop_resolution
[[ $failures -eq 0 ]]
