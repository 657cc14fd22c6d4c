#!/usr/bin/env bash
# The DirectDraw editor in the Windows host under Wine and Xvfb: what it shows, and what clicks and
# drags do. WINEPREFIX must name a prepared prefix; the caller's headless wineserver is ended first.
# usage: editor_wine.sh BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there is no display)
set -u
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    # A server started without a display cannot open windows.
    wineserver -k 2>/dev/null
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi
[[ $# -eq 2 ]] || { echo "usage: editor_wine.sh BUILD-FOLDER WORKDIR" >&2; exit 2; }
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE_D3D_CONFIG="renderer=gdi"
host="$1/vsthost.exe" plugin="$1/brelvox.dll" work="$2"
mkdir -p "$work"
source "$(dirname "$0")/editor_session.sh"

opens_on_main_page() {
    start_editor open wine "$host" edit "$plugin" --seconds 3 --png "$work/open.png" &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor &&
        image_equals "$work/open.png" "$golden/editor_page0_main.png"
}

tab_and_drag() {
    local start
    start_editor drag wine "$host" edit "$plugin" --seconds 5 && shows_main_page &&
        click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" &&
        drag "${pulse_width[@]}" 50 && finish_editor &&
        start="$(parameter_value "$work/open.txt" 16)" && dragged_parameter "$session_output" 16 "$start"
}

quick_click_on_a_tab() {
    start_editor quick wine "$host" edit "$plugin" --seconds 3 && shows_main_page &&
        quick_click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" && finish_editor
}

# At 2x the DirectDraw editor shows what the X11 one does at 2x: the golden image blown up, and a click
# at the Osc tab's scaled place shows that page.
scaled_editor() {
    start_editor scaled env BRELVOX_UI_SCALE=2 wine "$host" edit "$plugin" --seconds 4 &&
        screen_shows "$(scaled_golden editor_page0_main 2)" &&
        click_at 2 "${osc_tab[@]}" && screen_shows "$(scaled_golden editor_page1_osc 2)" && finish_editor
}

# Windows' 192 DPI gives 2x without the user's setting; the prefix gets its own DPI back either way.
desktop_dpi() {
    local key='HKCU\Control Panel\Desktop' status=0
    wine reg add "$key" /v LogPixels /t REG_DWORD /d 192 /f >/dev/null 2>&1 || return 1
    { start_editor dpi wine "$host" edit "$plugin" --seconds 1 &&
        grep -q "editor open: $((editor_width * 2))x$((editor_height * 2))" "$session_output" && finish_editor; } ||
        status=1
    wine reg delete "$key" /v LogPixels /f >/dev/null 2>&1
    return $status
}

check opens-on-main-page opens_on_main_page
check osc-tab-and-slider-drag tab_and_drag
check quick-click-on-a-tab quick_click_on_a_tab
check pages-at-2x scaled_editor
check desktop-dpi desktop_dpi
# The server must be gone before the display it draws on.
wineserver -w
[[ $failures -eq 0 ]]
