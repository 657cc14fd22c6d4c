#!/usr/bin/env bash
# The editor in a Linux host under Xvfb: what it shows, and what clicks and drags do.
# usage: editor_x11.sh BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there is no display)
set -u
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    # Without -noreset the server resets whenever its last client leaves, failing the next connection.
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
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
[[ $failures -eq 0 ]]
