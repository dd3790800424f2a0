#!/usr/bin/env bash
# Starts the real program on a virtual X server: its main window must appear
# (with the data-link dialog over it), and a screenshot of the screen must not
# be blank. Usage: smoke_xvfb.sh FORMQUILL_BINARY BUILD_DIR
set -euo pipefail
binary=$1
source "$(dirname "$0")/xvfb.bash"
start_xvfb

QT_QPA_PLATFORM=xcb timeout 45 "$binary" >"$work/app.log" 2>&1 &
app_pid=$!

# The splash gives way after five seconds; then the main window opens and
# the data-link dialog follows at once. Without xwininfo (x11-utils) the
# screenshot alone has to tell.
found=
for _ in $(seq 1 100); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "formquill ended early"; cat "$work/app.log"; exit 1
    fi
    if command -v xwininfo >/dev/null; then
        tree=$(xwininfo -root -tree 2>/dev/null || true)
        if grep -q '"Formquill"' <<<"$tree" && grep -q '"Data Link Properties"' <<<"$tree"; then
            found=yes
            break
        fi
    fi
    sleep 0.2
done
if command -v xwininfo >/dev/null && [ -z "$found" ]; then
    echo "the main window did not appear"; xwininfo -root -tree || true; cat "$work/app.log"; exit 1
fi
sleep 1

xwd -root -silent >"$work/screen.xwd"
# Skip the dump's header and colour map, then count distinct 32-bit pixels.
header=$(od -An -tu4 --endian=big -N4 "$work/screen.xwd" | tr -d ' ')
ncolours=$(od -An -tu4 --endian=big -j76 -N4 "$work/screen.xwd" | tr -d ' ')
colours=$(tail -c +$((header + 12 * ncolours + 1)) "$work/screen.xwd" | od -An -tx4 -v -w4 | sort -u | wc -l)
echo "distinct pixel values: $colours"
[ "$colours" -gt 20 ] || { echo "the screenshot is blank"; exit 1; }
echo "smoke test passed"
