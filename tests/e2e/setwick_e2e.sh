#!/usr/bin/env bash
# Drives the real Setwick program as a user would: a virtual display of its
# own (Xvfb) with a small window manager (jwm), keys from xdotool, closing
# through wmctrl, and a fresh folder for every run.  Cases that look at the
# panel as a screen reader does run inside a session bus of their own, on
# which the accessibility bus starts when the program asks for it.
#
#   setwick_e2e.sh CASE PROGRAM PANEL_RESOURCE SCREENSHOT_FOLDER
#
# Exit status 77: the case cannot run here (a missing locale).
set -euo pipefail

case_name=$1 program=$2 resource=$3 shots=$4

# The accessibility bus puts its socket in XDG_RUNTIME_DIR (else in the
# home folder), so runs side by side each need a folder of their own.
case $case_name in
accessible_names | resizing | locale_numbers)
    if [[ -z ${SETWICK_E2E_BUS:-} ]]; then
        runtime=$(mktemp -d /tmp/setwick-e2e-runtime.XXXXXX)
        status=0
        XDG_RUNTIME_DIR=$runtime SETWICK_E2E_BUS=1 dbus-run-session -- "$0" "$@" || status=$?
        rm -rf "$runtime"
        exit $status
    fi
    ;;
esac
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/setwick-e2e.XXXXXX)
pids=()

cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL ($case_name): $*" >&2
    exit 1
}

# GTK's own lasting allocations are not the program's leaks.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY
if [[ -n ${SETWICK_E2E_BUS:-} ]]; then
    unset NO_AT_BRIDGE
else
    export NO_AT_BRIDGE=1
fi

# Runs the command after the first argument until it succeeds, for at most
# that many seconds: a loaded machine may take its time, a broken run ends.
wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

window_manager_runs() { wmctrl -m >/dev/null 2>&1; }
program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

start_display() {
    Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    wait_until 30 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$work/display")
    jwm >"$work/jwm.log" 2>&1 &
    pids+=($!)
    wait_until 30 window_manager_runs || fail "the window manager did not start"
}

# Starts the program in the folder $work/run, as the user the array
# $run_as names (empty: this one); sets $program_pid.  Its standard output
# and error go to program.out and program.err.
run_as=()
start_program() {
    local binary=${1:-$program}
    (cd "$work/run" && exec "${run_as[@]}" "$binary" >"$work/program.out" 2>"$work/program.err") &
    program_pid=$!
    pids+=("$program_pid")
}

program_log() { cat "$work/program.out" "$work/program.err"; }

# Waits for the panel to be shown and active; sets $window.
await_window() {
    window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Setwick$' | head -n1) ||
        fail "no window appeared: $(program_log)"
    xdotool windowactivate --sync "$window"
    # Let the first frame draw before anyone looks.
    sleep 0.3
}

# Waits for the program to end; sets $status.
await_exit() {
    # Leak checking at the end can take seconds on a busy machine.
    wait_until 60 program_ended || fail "the program did not end"
    status=0
    wait "$program_pid" || status=$?
}

close_window() {
    wmctrl -c Setwick
    await_exit
    [[ $status == 0 ]] || fail "exit status $status: $(program_log)"
}

# Reads the panel over the accessibility bus (accessible.py tells how).
a11y() {
    /usr/bin/python3 "$here/accessible.py" "$@" || fail "as a screen reader sees it: $*"
}

window_size() {
    xwininfo -id "$window" | awk '/^  Width:/ {w = $2} /^  Height:/ {h = $2} END {print w "x" h}'
}

expect_position() {
    local left top
    left=$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print $4}')
    top=$(xwininfo -id "$window" | awk '/Absolute upper-left Y/ {print $4}')
    [[ "$left,$top" == "$1,$2" ]] || fail "the panel is at left $left, top $top, expected $1, $2"
}

# Pixels of the lit indicator's colour in the panel.
lit_pixels() {
    import -window "$window" "$work/panel.png"
    convert "$work/panel.png" -fill black +opaque '#2ECC40' -fill white -opaque '#2ECC40' \
        -format '%[fx:round(mean*w*h)]' info:
}

# Looks a few times, since the panel may not have drawn its last change yet.
expect_indicator() {
    local lit try
    for try in $(seq 15); do
        lit=$(lit_pixels)
        case $1 in
        lit) ((lit > 50)) && return ;;
        dark) ((lit == 0)) && return ;;
        esac
        sleep 0.2
    done
    fail "the indicator is not $1 ($lit lit pixels)"
}

# Settings text from printf-style lines, each ended by CR LF.
settings() {
    local line
    for line in "$@"; do printf '%s\r\n' "$line"; done
}

# Compares $settings_file, the program's Setwick.ini, with the lines given.
settings_file=$work/run/Setwick.ini
expect_settings() {
    local expected="$work/expected.ini"
    settings "$@" >"$expected"
    [[ -f $settings_file ]] || fail "no $settings_file"
    cmp -s "$expected" "$settings_file" ||
        fail "Setwick.ini differs:$(printf '\n')$(diff <(cat -A "$expected") <(cat -A "$settings_file"))"
}

# The lines of a string item as the writer puts them: values longer than 80
# bytes go in numbered pieces of 80 bytes.
string_item_lines() {
    local tag=$1 value=$2 piece=1
    local LC_ALL=C
    if ((${#value} <= 80)); then
        printf '%s\n' "$tag = \"$value\""
        return
    fi
    while [[ -n $value ]]; do
        printf '%s Line%04d = "%s"\n' "$tag" "$piece" "${value:0:80}"
        value=${value:80}
        piece=$((piece + 1))
    done
}

# Focuses a control: 0 the text (through its label's mnemonic), then Tab
# moves on to 1 the switch, 2 the check box and 3 the number.
focus_control() {
    xdotool key --delay 40 alt+t
    local tab
    for ((tab = 0; tab < $1; tab++)); do xdotool key --delay 40 Tab; done
}

mkdir -p "$work/run"

case $case_name in
first_run)
    start_display
    start_program
    await_window
    expect_position 5 29
    expect_indicator dark
    [[ ! -e $work/run/Setwick.ini ]] || fail "the file was written before the panel closed"
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = 5" "panel_top = 29" ""
    ;;

restores_values)
    settings "[Panel]" "panel_top = 100" "panel_left = 200" "[General]" 'strSTRING = "Hello, Setwick"' \
        "bsPower = 1" "chkOpt1 = 1" "numSettingTime = 2.5" >"$work/run/Setwick.ini"
    start_display
    start_program
    await_window
    expect_position 200 100
    expect_indicator lit
    mkdir -p "$shots" && import -frame -window "$window" "$shots/panel.png"
    # Commit every control without changing it: what is saved then is what
    # the controls showed.
    focus_control 0 && xdotool key Return
    focus_control 2 && xdotool key --delay 60 space space
    focus_control 3 && xdotool key --delay 60 Up Down
    close_window
    expect_settings "[General]" "bsPower = 1" "chkOpt1 = 1" "numSettingTime = 2.5" \
        'strSTRING = "Hello, Setwick"' "" "[Panel]" "panel_left = 200" "panel_top = 100" ""
    ;;

panel_only | top_not_a_number)
    if [[ $case_name == panel_only ]]; then
        settings "[Panel]" "panel_top = 150" "panel_left = 60" >"$work/run/Setwick.ini"
        left=60 top=150
    else
        settings "[Panel]" "panel_top = high" "panel_left = 60" >"$work/run/Setwick.ini"
        left=60 top=29
    fi
    start_display
    start_program
    await_window
    expect_position $left $top
    expect_indicator dark
    focus_control 0 && xdotool key Return
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = $left" "panel_top = $top" ""
    ;;

long_text | long_utf8_text)
    if [[ $case_name == long_text ]]; then
        text=$(printf 'x%.0s' $(seq 150)) kept=${text:0:99}
    else
        # 60 two-byte characters: 99 bytes would split the fiftieth.
        text=$(printf '\xc3\xa9%.0s' $(seq 60)) kept=$(printf '\xc3\xa9%.0s' $(seq 49))
    fi
    settings "[General]" "strSTRING = \"$text\"" >"$work/run/Setwick.ini"
    start_display
    start_program
    await_window
    focus_control 0 && xdotool key Return
    close_window
    mapfile -t text_lines < <(string_item_lines strSTRING "$kept")
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" "${text_lines[@]}" "" \
        "[Panel]" "panel_left = 5" "panel_top = 29" ""
    ;;

other_order)
    settings "[Panel]" "panel_left = 20" "panel_top = 40" "" "[General]" "numSettingTime = 7.25" \
        'strSTRING = "z"' "chkOpt1 = 1" "bsPower = 0" >"$work/run/Setwick.ini"
    start_display
    start_program
    await_window
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 1" "numSettingTime = 7.25" 'strSTRING = "z"' "" \
        "[Panel]" "panel_left = 20" "panel_top = 40" ""
    ;;

user_edits)
    start_display
    start_program
    await_window
    xdotool windowmove --sync "$window" 300 200
    expect_position 300 200
    focus_control 0
    xdotool type --delay 20 'typed text'
    xdotool key Return
    focus_control 1 && xdotool key space
    expect_indicator lit
    focus_control 2 && xdotool key space
    focus_control 3 && xdotool key ctrl+a && xdotool type --delay 20 '42.5' && xdotool key Return
    # Typed, neither Return nor leaving the field: the close button commits it.
    focus_control 0 && xdotool key ctrl+a && xdotool type --delay 20 'left pending'
    close_window
    expect_settings "[General]" "bsPower = 1" "chkOpt1 = 1" "numSettingTime = 42.5" 'strSTRING = "left pending"' \
        "" "[Panel]" "panel_left = 300" "panel_top = 200" ""
    ;;

closing_keys)
    # Each closing key saves like the close button, with the number typed
    # last and left pending committed first.
    start_display
    for run in "Escape 7.5" "ctrl+w 8.5" "ctrl+q 9.5"; do
        read -r key number <<<"$run"
        start_program
        await_window
        focus_control 3 && xdotool key ctrl+a && xdotool type --delay 20 "$number"
        xdotool key "$key"
        await_exit
        [[ $status == 0 ]] || fail "$key: exit status $status: $(program_log)"
        expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = $number" 'strSTRING = ""' "" \
            "[Panel]" "panel_left = 5" "panel_top = 29" ""
    done
    ;;

accessible_names)
    start_display
    start_program
    await_window
    # Every control is announced by its label; the lamp by its own name,
    # with its state.
    a11y has Setwick frame Setwick
    a11y has Setwick text Text
    a11y has Setwick "toggle button" Power
    a11y expect Setwick "drawing area" "Power indicator" description Off
    a11y has Setwick "check box" "Option 1"
    a11y has Setwick "spin button" "Setting time"
    # Each label's mnemonic leads to its control: the fields take the focus,
    # the switch and the check box change, as buttons do in GTK.  The lamp
    # follows the switch and says so.
    xdotool key --delay 40 alt+s
    a11y expect Setwick "spin button" "Setting time" focused yes
    xdotool key --delay 40 alt+t
    a11y expect Setwick text Text focused yes
    xdotool key --delay 40 alt+p
    a11y expect Setwick "toggle button" Power checked yes
    a11y expect Setwick "drawing area" "Power indicator" description On
    expect_indicator lit
    xdotool key --delay 40 alt+o
    a11y expect Setwick "check box" "Option 1" checked yes
    close_window
    expect_settings "[General]" "bsPower = 1" "chkOpt1 = 1" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = 5" "panel_top = 29" ""
    ;;

resizing)
    start_display
    start_program
    await_window
    natural=$(window_size)
    natural_width=${natural%x*} natural_height=${natural#*x}
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    grep -q "minimum size: $natural_width by $natural_height" <<<"$hints" ||
        fail "the smallest size is not the natural $natural: $hints"
    grep -q "maximum size: [0-9]* by $natural_height" <<<"$hints" || fail "the panel may grow taller: $hints"
    # Wider: the text field takes the room.
    text_width=$(a11y get Setwick text Text width)
    xdotool windowsize --sync "$window" $((natural_width + 200)) "$natural_height"
    [[ $(window_size) == "$((natural_width + 200))x$natural_height" ]] || fail "not widened: $(window_size)"
    a11y expect Setwick text Text width $((text_width + 200))
    # Narrower and taller than natural: the window manager keeps it natural.
    xdotool windowsize "$window" 100 400
    size_left() { [[ $(window_size) != "$1" ]]; }
    wait_until 20 size_left "$((natural_width + 200))x$natural_height" || fail "the resize was not answered"
    [[ $(window_size) == "$natural" ]] || fail "the panel is $(window_size), natural is $natural"
    a11y expect Setwick text Text width "$text_width"
    expect_position 5 29
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = 5" "panel_top = 29" ""
    ;;

locale_numbers)
    # The field shows and reads numbers in the user's locale; a number
    # written the other way is refused, not mangled (1,5 is not 15), so Up
    # then steps from the value kept.  The file holds the same text either way.
    locale -a | grep -qix 'de_DE.utf8' || { echo "SKIP: de_DE.UTF-8 missing (scripts/make-test-locales)"; exit 77; }
    start_display
    for run in "C 2.500 1,5 3.500 1.25 1.250" "de_DE.UTF-8 2,500 1.5 3,500 1,25 1,250"; do
        read -r locale shown foreign stepped typed taken <<<"$run"
        settings "[General]" "numSettingTime = 2.5" >"$work/run/Setwick.ini"
        LC_ALL=$locale start_program
        await_window
        a11y expect Setwick "spin button" "Setting time" text "$shown"
        focus_control 3 && xdotool key ctrl+a && xdotool type --delay 20 "$foreign" && xdotool key Return Up
        a11y expect Setwick "spin button" "Setting time" text "$stepped"
        xdotool key ctrl+a && xdotool type --delay 20 "$typed" && xdotool key Return
        a11y expect Setwick "spin button" "Setting time" text "$taken"
        close_window
        expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 1.25" 'strSTRING = ""' "" \
            "[Panel]" "panel_left = 5" "panel_top = 29" ""
    done
    ;;

failed_save)
    # Run as nobody, who may read the settings but not replace them: the
    # run ends with status 1 and one line on standard error, and the file
    # stays as it was.
    chmod 755 "$work"
    run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    start_display
    for mode in 644 666; do
        settings "[Panel]" "panel_top = 50" "; kept as it is" >"$work/run/Setwick.ini"
        chmod "$mode" "$work/run/Setwick.ini"
        cp "$work/run/Setwick.ini" "$work/original.ini"
        start_program
        await_window
        focus_control 0 && xdotool type --delay 20 'changed' && xdotool key Return
        wmctrl -c Setwick
        await_exit
        [[ $status == 1 ]] || fail "mode $mode: exit status $status, expected 1: $(program_log)"
        # A read-only file is refused as such; a writable file in a folder
        # that is not cannot get its replacement beside it.
        [[ $mode == 644 ]] && reason="Access denied" || reason="Could Not Create Temporary File"
        expected="Setwick: cannot save $work/run/Setwick.ini: $reason"
        [[ $(cat "$work/program.err") == "$expected" ]] ||
            fail "mode $mode: standard error is '$(cat "$work/program.err")', expected '$expected'"
        [[ $(wc -l <"$work/program.err") == 1 ]] || fail "mode $mode: more than one line on standard error"
        cmp -s "$work/original.ini" "$work/run/Setwick.ini" || fail "mode $mode: Setwick.ini changed"
        [[ $(ls -A "$work/run") == Setwick.ini ]] || fail "mode $mode: files left behind: $(ls -A "$work/run")"
    done
    ;;

values_kept_exactly)
    # A number finer than the control shows and a text that is no UTF-8 stay
    # exactly as they were while the user only passes through the controls.
    settings "[General]" "numSettingTime = 3.14159265358979" $'strSTRING = "Gr\xfc\xdfe"' \
        "[Panel]" "panel_left = 5" "panel_top = 29" >"$work/run/Setwick.ini"
    start_display
    start_program
    await_window
    focus_control 3 && xdotool key Return
    focus_control 0
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 3.14159265358979" \
        $'strSTRING = "Gr\xfc\xdfe"' "" "[Panel]" "panel_left = 5" "panel_top = 29" ""
    ;;

failed_start)
    # No display, no panel resource anywhere, broken resources: exit status
    # 255 and the settings file untouched, byte for byte.
    printf '[Panel]\npanel_top = 77\n; my own layout\n' >"$work/run/Setwick.ini"
    cp "$work/run/Setwick.ini" "$work/original.ini"
    expect_failure() {
        start_program "${1:-$program}"
        await_exit
        [[ $status == 255 ]] || fail "$2: exit status $status, expected 255"
        cmp -s "$work/original.ini" "$work/run/Setwick.ini" || fail "$2: Setwick.ini changed"
        [[ -z $(ls "$work/run" | grep -v -e '^Setwick.ini$' -e '^Setwick.ui$') ]] || fail "$2: files left behind"
    }
    (unset DISPLAY && expect_failure "" "no display")
    start_display
    # The program alone, with no Setwick.ui in its folder, its data folder or here.
    mkdir -p "$work/bin" && cp "$program" "$work/bin/Setwick"
    expect_failure "$work/bin/Setwick" "no panel resource"
    head -c 2000 "$resource" >"$work/run/Setwick.ui"
    expect_failure "" "a cut short resource"
    sed 's/handler="bsPower"/handler="abort"/' "$resource" >"$work/run/Setwick.ui"
    expect_failure "" "an unknown callback"
    sed 's/class="GtkSpinButton" id="control6"/class="GtkEntry" id="control6"/' "$resource" >"$work/run/Setwick.ui"
    expect_failure "" "a control of the wrong kind"
    echo '<interface><object class="GtkWindow" id="panel1"' >"$work/run/Setwick.ui"
    expect_failure "" "no XML"
    # The same program starts once its panel is in its installed data folder.
    rm "$work/run/Setwick.ui"
    mkdir -p "$work/share/setwick" && cp "$resource" "$work/share/setwick/"
    start_program "$work/bin/Setwick"
    await_window
    expect_position 5 77
    close_window
    ;;

desktop_entry)
    # PROGRAM is an installed tree (a prefix such as /usr): the command of
    # its desktop entry, found in its bin folder as the menu finds it on the
    # PATH, keeps the settings in the user's configuration folder, whatever
    # folder it starts in, and finds the panel in the tree's data folder.
    prefix=$program
    entry=$prefix/share/applications/setwick.desktop
    [[ -f $entry ]] || fail "no desktop entry in $prefix"
    exec_command=$(sed -n 's/^Exec=//p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ $exec_command =~ ^[A-Za-z0-9_-]+$ && -x $prefix/bin/$exec_command ]] ||
        fail "the entry's command '$exec_command' is not a program in $prefix/bin"
    [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no icon '$icon'"
    start_display
    export HOME=$work/home
    unset XDG_CONFIG_HOME
    start_program "$prefix/bin/$exec_command"
    await_window
    expect_position 5 29
    close_window
    settings_file=$HOME/.config/setwick/Setwick.ini
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = 5" "panel_top = 29" ""
    # A configuration folder of the user's own, with settings already in it.
    export XDG_CONFIG_HOME=$work/config
    mkdir -p "$XDG_CONFIG_HOME/setwick"
    settings_file=$XDG_CONFIG_HOME/setwick/Setwick.ini
    settings "[Panel]" "panel_top = 77" "panel_left = 66" >"$settings_file"
    start_program "$prefix/bin/$exec_command"
    await_window
    expect_position 66 77
    close_window
    expect_settings "[General]" "bsPower = 0" "chkOpt1 = 0" "numSettingTime = 0" 'strSTRING = ""' "" \
        "[Panel]" "panel_left = 66" "panel_top = 77" ""
    [[ -z $(ls -A "$work/run") ]] || fail "files left in the folder it started in: $(ls -A "$work/run")"
    ;;

*) fail "no such case" ;;
esac
echo "PASS ($case_name)"
