#!/usr/bin/env bash
# The LV2 bundle's editor in our own LV2 host under Xvfb: it shows the VST 2 editor's golden images,
# and a slider drag reaches the plug-in as writes to the parameter's port inside a touch gesture.
# usage: editor_lv2.sh BUILD-FOLDER WORKDIR (runs itself under xvfb-run when there is no display)
set -u
if [[ -z "${BRELVOX_XVFB:-}" ]]; then
    # Without -noreset the server resets whenever its last client leaves, failing the next connection.
    exec env BRELVOX_XVFB=1 xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "$0" "$@"
fi
[[ $# -eq 2 ]] || { echo "usage: editor_lv2.sh BUILD-FOLDER WORKDIR" >&2; exit 2; }
build="$1" host="$1/lv2uihost" bundle="$1/brelvox.lv2" work="$2"
mkdir -p "$work"
source "$(dirname "$0")/editor_session.sh"

opens_on_main_page() {
    start_editor open "$host" "$bundle" --seconds 2 --png "$work/open.png" &&
        screen_shows "$golden/editor_page0_main.png" && finish_editor &&
        image_equals "$work/open.png" "$golden/editor_page0_main.png"
}

# The drag writes Oscillator A's pulse width port upwards from its default between a touch that grabs
# the port and one that releases it, and the plug-in keeps the last value written.
dragged_port() {
    local writes last final gestures
    writes="$(sed -n 's/^port 16: //p' "$session_output")"
    [[ -n "$writes" ]] || { echo "no write to port 16"; return 1; }
    gestures="$(grep -E '^(touch|port) 16: ' "$session_output" | sed -E 's/^port 16: .*/write/; s/^touch 16: //' | uniq | tr '\n' ' ')"
    echo "port 16: $gestures"
    [[ "$gestures" == "grabbed write released " ]] || { echo "the writes are not inside one touch gesture"; return 1; }
    last="$(tail -n 1 <<<"$writes")"
    final="$(parameter_value "$session_output" 16)"
    echo "$(grep -c . <<<"$writes") writes to port 16, the last $last"
    awk -v v="$last" -v f="$final" 'BEGIN { exit !(v > 128 && v == f) }'
}

tab_and_drag() {
    start_editor drag "$host" "$bundle" --seconds 4 && shows_main_page &&
        click "${osc_tab[@]}" && screen_shows "$golden/editor_page1_osc.png" &&
        drag "${pulse_width[@]}" 50 && finish_editor && dragged_port
}

# With a default bank beside both plug-ins, the LV2 editor shows what the VST 2 editor shows: the
# plug-in's programs reached it through the notify port.
same_as_vst_with_a_bank() {
    mkdir -p "$work/bank/brelvox.lv2"
    cp "$bundle"/* "$work/bank/brelvox.lv2/" && cp "$build/brelvox.so" "$work/bank/" &&
        "$build/bankgen" "$work/bank/default.mkzb" >/dev/null && cp "$work/bank/default.mkzb" "$work/bank/brelvox.lv2/" &&
        "$build/vsthost" edit "$work/bank/brelvox.so" --seconds 1 --png "$work/bank-vst.png" >/dev/null &&
        "$host" "$work/bank/brelvox.lv2" --seconds 1 --png "$work/bank-lv2.png" >/dev/null &&
        ! image_equals "$work/bank-vst.png" "$golden/editor_page0_main.png" >/dev/null &&
        image_equals "$work/bank-lv2.png" "$work/bank-vst.png"
}

# The host's ui:scaleFactor of 2 gives 2x, the editor asks the host for that size, and every page is its
# golden image blown up; the user's BRELVOX_UI_SCALE wins over the host's factor.
host_scale() {
    start_editor scaled "$host" "$bundle" --scale 2 --seconds 6 &&
        grep -qx "resize $((editor_width * 2)) x $((editor_height * 2))" "$session_output" &&
        screen_shows "$(scaled_golden editor_page0_main 2)" && shows_every_page 2 && finish_editor &&
        start_editor scaled-override env BRELVOX_UI_SCALE=3 "$host" "$bundle" --scale 2 --seconds 2 &&
        screen_shows "$(scaled_golden editor_page0_main 3)" && finish_editor
}

check opens-on-main-page opens_on_main_page
check same-as-vst-with-a-bank same_as_vst_with_a_bank
check osc-tab-and-slider-drag tab_and_drag
check host-scale-factor host_scale
[[ $failures -eq 0 ]]
