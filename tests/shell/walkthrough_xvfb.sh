#!/usr/bin/env bash
# Walks the windows as a user would, on a virtual X server, with keys and
# clicks: opens a copy of the demo database, sorts by name, finds a record,
# exports the rows, starts a long script and stops it, starts it again and
# exits while it runs; the process must then have ended.
# Usage: walkthrough_xvfb.sh FORMQUILL_BINARY BUILD_DIR
set -euo pipefail
binary=$1
build=$2
source "$(dirname "$0")/xvfb.bash"

fail() {
    echo "walkthrough: $*"
    xwininfo -root -tree 2>/dev/null | grep '"' || true
    cat "$work/app.log" 2>/dev/null || true
    exit 1
}

for tool in Xvfb xdotool xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps installs it)"
done

start_xvfb 161 230

# The window called exactly NAME, once it shows; focused, as a window
# manager would do.
window() {
    local name=$1 id=
    for _ in $(seq 1 100); do
        kill -0 "$app_pid" 2>/dev/null || fail "formquill ended early"
        id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | tail -n 1 || true)
        [ -n "$id" ] && break
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window \"$name\""
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    sleep 0.2
    echo "$id"
}

# How many windows called Formquill show: the main window, and one more
# while a message box is up.
formquill_windows() { xdotool search --onlyvisible --name '^Formquill$' 2>/dev/null | wc -l; }

count_rows() {
    "$binary" export --connection "Provider=SQLite;Data Source=$work/demo.db" \
        --source "select count(*) from t" --output "$work/count.txt" >/dev/null
    tail -n 1 "$work/count.txt" | tr -d '\r'
}

# A copy of the demo database, so the walk changes nothing of the build's;
# and an opener that records what it is asked to open.
cp "$build/demo.db" "$work/demo.db"
mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >> "%s/opened"\n' "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
{
    echo "create table if not exists t (x integer)"
    for i in $(seq 1 20000); do echo "insert into t values ($i)"; done
} > "$work/long.sql"

PATH="$work/bin:$PATH" QT_QPA_PLATFORM=xcb "$binary" >"$work/app.log" 2>&1 &
app_pid=$!

# The splash, then the data link dialog: cancelled; the connection string
# is typed instead.
window "Data Link Properties" >/dev/null
xdotool key Escape
main=$(window Formquill)
xdotool key alt+f e
window "Connection String" >/dev/null
xdotool type --delay 2 "Provider=SQLite;Data Source=$work/demo.db"
xdotool key Return
window Tables >/dev/null
xdotool key Return          # the first table: customers
sleep 1.5

# Two clicks on the name heading sort by name, descending.
xdotool mousemove 160 52 click 1
sleep 0.5
xdotool mousemove 160 52 click 1
sleep 0.5

# Find customer 2 from the first row down.
xdotool mousemove 60 70 click 1
xdotool key ctrl+f
window "Find in customer_id" >/dev/null
xdotool key ctrl+a
xdotool type 2
xdotool key Return
sleep 1
[ "$(formquill_windows)" -eq 1 ] || fail "Find said something (Record not found?)"

# File, Export, Text File.
xdotool mousemove 20 8 click 1
sleep 0.5
xdotool key Down Down Down Right Return
window "Save As" >/dev/null
xdotool type --delay 2 "$work/out.txt"
xdotool key Return
for _ in $(seq 1 50); do [ "$(formquill_windows)" -eq 2 ] && break; sleep 0.1; done
xdotool key Return          # "Exported as"
sleep 1
[ -f "$work/out.txt" ] || fail "the export wrote nothing"
names=$(tail -n +2 "$work/out.txt" | cut -f 2 | tr -d '\r' | paste -sd ',')
[ "$names" = "Farah Haddad,Émilie Durand,Dmitri Sokolov,Chiara Benedetti,Bruno Okafor,Ada Lindqvist" ] \
    || fail "the export is not in the sorted order: $names"
grep -q "out.txt" "$work/opened" || fail "the exported file was not opened"

# The script runner: a long script, started and stopped.
window Formquill >/dev/null
xdotool key ctrl+p
runner=$(window "Stored Procedures")
xdotool type --delay 2 "$work/long.sql"
eval "$(xdotool getwindowgeometry --shell "$runner")"
execute_x=$((X + 284)); cancel_x=$((X + 364)); buttons_y=$((Y + 324))
xdotool mousemove "$execute_x" "$buttons_y" click 1
sleep 2
xdotool mousemove "$cancel_x" "$buttons_y" click 1
sleep 2
stopped=$(count_rows)
sleep 1
[ "$(count_rows)" = "$stopped" ] || fail "the script went on after Cancel"
[ "$stopped" -gt 0 ] && [ "$stopped" -lt 20000 ] || fail "Cancel did not stop the script ($stopped rows)"

# Started again, and the program exited while it runs.
xdotool mousemove "$execute_x" "$buttons_y" click 1
sleep 1
window Formquill >/dev/null
xdotool mousemove 20 8 click 1
sleep 0.5
xdotool key Up Return       # File, Exit
for _ in $(seq 1 50); do [ "$(formquill_windows)" -eq 2 ] && break; sleep 0.1; done
xdotool key Return          # Yes
for _ in $(seq 1 100); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
    fail "the process did not end after Exit"
fi
wait "$app_pid" || fail "the program exited with a failure"
app_pid=
echo "walkthrough passed: $stopped rows before Cancel"
