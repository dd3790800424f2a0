# Sourced by the shell tests that drive the real program on a virtual X
# server: a work folder, a display of its own, and a cleanup that ends both the
# program (app_pid), the window manager (wm_pid) and the server. Sets work,
# xvfb_pid, wm_pid, app_pid and DISPLAY.
work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=

cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a display it picks itself: it writes the number once it
# takes connections, so scripts running side by side never meet on one.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local display=
    for _ in $(seq 1 50); do
        read -r display <"$work/display" && break
        display=
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$display" ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$display"
}

# Starts openbox on the display and waits until it manages windows: stacking,
# focus and transient windows exist only under a window manager.
start_wm() {
    command -v openbox >/dev/null || { echo "openbox is missing (scripts/install-deps test installs it)"; exit 1; }
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return
        sleep 0.2
    done
    echo "openbox did not start"
    cat "$work/openbox.log"
    exit 1
}
