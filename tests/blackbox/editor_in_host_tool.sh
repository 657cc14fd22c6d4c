#!/usr/bin/env bash
# The VST3 bundle's editor view in vst3host, or the CLAP module's editor in claphost, under Xvfb: embedded in
# the host's window and idled by the host (VST3's run loop, CLAP's timer), it shows the VST 2 editor's golden
# images, and a slider drag reaches the host as values between one begin and one end of an edit.
# With --wine, a Windows build's DirectDraw editor in the host's .exe, idled by its window timer; WINEPREFIX
# must name a prepared prefix, and the caller's headless wineserver is ended first.
# usage: editor_in_host_tool.sh vst3|clap [--wine] BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there
# is no display)
set -u
usage="usage: editor_in_host_tool.sh vst3|clap [--wine] BUILD-FOLDER WORKDIR"
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    if [[ "${2:-}" == --wine ]]; then
        # A server started without a display cannot open windows.
        wineserver -k 2>/dev/null
        exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
    fi
    # Without -noreset the server resets whenever its last client leaves, failing the next connection.
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
format="${1:-}"
shift
launcher=() suffix=""
if [[ "${1:-}" == --wine ]]; then
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINE_D3D_CONFIG="renderer=gdi"
    launcher=(wine) suffix=.exe
    shift
fi
[[ $# -eq 2 ]] || { echo "$usage" >&2; exit 2; }
build="$(cd "$1" && pwd)" work="$2"
case "$format" in
# VST3 carries values as floats, so the last one sent matches the plug-in's to single precision.
vst3) plugin="$1/brelvox.vst3" host=("${launcher[@]}" "$build/vst3host$suffix") tolerance=1e-7 ;;
clap) plugin="$1/brelvox.clap" host=("${launcher[@]}" "$build/claphost$suffix") tolerance=0 ;;
*) echo "$usage" >&2; exit 2 ;;
esac
mkdir -p "$work"
source "$(dirname "$0")/editor_session.sh"

opens_on_main_page() {
    start_editor open "${host[@]}" edit "$plugin" --seconds 3 --png "$work/open.png" &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor &&
        image_equals "$work/open.png" "$golden/editor_page0_main.png"
}

# Oscillator A's pulse width (parameter 16) moves upwards from its default inside one edit, and the
# plug-in keeps the last value it sent.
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
    awk -v v="$last" -v f="$final" -v s="$start" -v t="$tolerance" 'BEGIN { exit !(v > s && v - f <= t && f - v <= t) }'
}

tab_and_drag() {
    start_editor drag "${host[@]}" edit "$plugin" --seconds 5 && shows_main_page &&
        click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" &&
        drag "${pulse_width[@]}" 50 && finish_editor && dragged_in_one_edit
}

# At 2x, the user's setting or the host's (VST3's content scale, CLAP's gui.set_scale), the editor's size
# and picture are the golden image blown up, and the Osc tab answers at its scaled place.
shows_scaled_pages() {
    screen_shows "$(scaled_golden editor_page0_main 2)" &&
        click_at 2 "${osc_tab[@]}" && screen_shows "$(scaled_golden editor_page1_osc 2)" && finish_editor
}
users_scale() {
    start_editor scaled env BRELVOX_UI_SCALE=2 "${host[@]}" edit "$plugin" --seconds 4 && shows_scaled_pages
}
hosts_scale() {
    start_editor host-scaled "${host[@]}" edit "$plugin" --seconds 4 --scale 2 && shows_scaled_pages
}

check opens-on-main-page opens_on_main_page
check osc-tab-and-slider-drag tab_and_drag
check pages-at-2x users_scale
check pages-at-the-hosts-2x hosts_scale
# The server must be gone before the display it draws on.
[[ ${#launcher[@]} -gt 0 ]] && wineserver -w
[[ $failures -eq 0 ]]
