#!/usr/bin/env bash
# The VST3 bundle's editor view in vst3host under Xvfb: embedded in the host's window and idled by the
# host's run loop, it shows the VST 2 editor's golden images, and a slider drag reaches the host's
# component handler as values between a begin and an end edit.
# With --wine, a Windows build's DirectDraw editor in vst3host.exe, idled by its window timer; WINEPREFIX
# must name a prepared prefix, and the caller's headless wineserver is ended first.
# usage: editor_vst3.sh [--wine] BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there is no display)
set -u
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    if [[ "${1:-}" == --wine ]]; then
        # A server started without a display cannot open windows.
        wineserver -k 2>/dev/null
        exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    fi
    # Without -noreset the server resets whenever its last client leaves, failing the next connection.
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
launcher=() suffix=""
if [[ "${1:-}" == --wine ]]; then
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE_D3D_CONFIG="renderer=gdi"
    launcher=(wine) suffix=.exe
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: editor_vst3.sh [--wine] BUILD-FOLDER WORKDIR" >&2; exit 2; }
build="$(cd "$1" && pwd)" bundle="$1/brelvox.vst3" work="$2"
host=("${launcher[@]}" "$build/vst3host$suffix")
mkdir -p "$work"
source "$(dirname "$0")/editor_session.sh"

opens_on_main_page() {
    start_editor open "${host[@]}" edit "$bundle" --seconds 3 --png "$work/open.png" &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor &&
        image_equals "$work/open.png" "$golden/editor_page0_main.png"
}

# Oscillator A's pulse width (parameter 16) moves upwards from its default between one begin and one
# end edit, and the plug-in keeps the last value it sent (a float, to single precision).
dragged_in_one_edit() {
    local edits values last final start
    edits="$(tr -d '\r' <"$session_output" | grep -E '^(gesture|param) 16: ' | sed -E 's/^param 16: .*/value/; s/^gesture 16: //' | uniq | tr '\n' ' ')"
    echo "parameter 16: $edits"
    [[ "$edits" == "begin value end " ]] || { echo "the values are not between one begin and end"; return 1; }
    values="$(tr -d '\r' <"$session_output" | sed -n 's/^param 16: //p')"
    last="$(tail -n 1 <<<"$values")"
    final="$(parameter_value "$session_output" 16)"
    start="$(parameter_value "$work/open.txt" 16)"
    echo "$(grep -c . <<<"$values") values from $start, the last $last"
    awk -v v="$last" -v f="$final" -v s="$start" 'BEGIN { exit !(v > s && v - f < 1e-7 && f - v < 1e-7) }'
}

tab_and_drag() {
    start_editor drag "${host[@]}" edit "$bundle" --seconds 5 && shows_main_page &&
        click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" &&
        drag "${pulse_width[@]}" 50 && finish_editor && dragged_in_one_edit
}

# At the host's 2x content scale, every page is the golden image blown up.
host_scaled_editor() {
    start_editor host-scaled "${host[@]}" edit "$bundle" --seconds 4 --scale 2 &&
        screen_shows "$(scaled_golden editor_page0_main 2)" &&
        click_at 2 "${osc_tab[@]}" && screen_shows "$(scaled_golden editor_page1_osc 2)" && finish_editor
}

check opens-on-main-page opens_on_main_page
check osc-tab-and-slider-drag tab_and_drag
check pages-at-the-hosts-2x host_scaled_editor
# The server must be gone before the display it draws on.
[[ ${#launcher[@]} -gt 0 ]] && wineserver -w
[[ $failures -eq 0 ]]
