#!/usr/bin/env bash
# Walks the windows as a user would, on a virtual X server under a window
# manager, with keys and clicks: opens a copy of the demo database, sorts by
# name, finds the current record's value and another record, exports the rows
# through the keyboard's ways into the menus (F10, then Alt+F and the access
# keys, the second time with an opener that fails), copies cells, filters by a
# value from the cell's popup menu and clears the filter, opens a SQL window and
# clicks the grid (the SQL window must stay above), types a statement over two
# lines there and runs it, recalls it with Ctrl+Up, starts a long script and
# stops it, starts it again and exits while it runs; the process must then
# have ended.
# Usage: walkthrough_xvfb.sh FORMQUILL_BINARY BUILD_DIR
set -euo pipefail
binary=$1
build=$2
source "$(dirname "$0")/xvfb.bash"

# On standard error, so that a step whose output is captured still says why.
fail() {
    {
        echo "walkthrough: $*"
        xwininfo -root -tree 2>/dev/null | grep '"' || true
        cat "$work/app.log" 2>/dev/null || true
    } >&2
    exit 1
}

for tool in Xvfb xdotool xwininfo xclip; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps test installs it)"
done

start_xvfb
start_wm

# How long one step may take before the walk gives up: long enough for the
# sanitizer build on a busy machine, short of the test's own time limit.
patience=60

# Runs the command given until it succeeds; fails, saying that WHAT did not
# happen, once $patience seconds have passed. Usage: wait_until WHAT COMMAND...
wait_until() {
    local what=$1 deadline=$((SECONDS + patience))
    shift
    until "$@"; do
        kill -0 "$app_pid" 2>/dev/null || fail "formquill ended early, waiting until $what"
        [ "$SECONDS" -lt "$deadline" ] || fail "$what did not happen within $patience s"
        sleep 0.1
    done
}

# The visible windows called exactly NAME, one id a line.
windows_called() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }

# The one visible window called NAME other than the window EXCEPT, if any.
other_window() { windows_called "$1" | grep -vx "${2:-none}" | head -n 1; }
shows() { [ -n "$(other_window "$@")" ]; }
gone() { [ -z "$(windows_called "$1")" ]; }

# Gives the window the keyboard, as a window manager would, and waits until
# the server says it has it.
focus() {
    timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.2
}

# The window called exactly NAME (other than EXCEPT), once it shows; focused.
# WHAT names it when it does not show. Usage: window NAME [EXCEPT [WHAT]]
window() {
    local name=$1 except=${2:-} what=${3:-a window \"$1\"}
    wait_until "$what showing" shows "$name" "$except"
    local id
    id=$(other_window "$name" "$except")
    focus "$id"
    echo "$id"
}

# The message box that the last step brought up over the main window (it is
# called Formquill too), once it shows; focused, so that the key that answers
# it reaches it. Usage: message_box WHAT
message_box() { window Formquill "$main" "the message box \"$1\""; }
box_closed() { ! windows_called Formquill | grep -qx "$1"; }

# Types PATH into the file dialog called TITLE and accepts it. Its name box
# offers completions in a list of its own, another window called Formquill,
# which takes a Return for itself while it shows: so Return waits until no
# list shows, and the name is typed again if a list that came up late took
# the Return. Usage: save_as TITLE PATH
no_list() { ! shows Formquill "$main"; }
save_as() {
    local title=$1 path=$2
    window "$title" >/dev/null
    for _ in 1 2 3; do
        xdotool key ctrl+a
        xdotool type --delay 2 "$path"
        sleep 0.5
        wait_until "the completion list under \"$title\" closing" no_list
        xdotool key Return
        for _ in $(seq 1 100); do
            gone "$title" && return
            sleep 0.1
        done
        gone "$title" && return
        window "$title" >/dev/null
    done
    fail "the \"$title\" dialog did not take $path"
}

# How many windows called Formquill show: the main window, and one more
# while a message box is up.
formquill_windows() { windows_called Formquill | wc -l; }

count_rows() {
    rm -f "$work/count.txt"
    "$binary" export --connection "Provider=SQLite;Data Source=$work/demo.db" \
        --source "select count(*) from t" --output "$work/count.txt" >/dev/null || return 1
    tail -n 1 "$work/count.txt" | tr -d '\r'
}

# A copy of the demo database, so the walk changes nothing of the build's;
# and an opener that records what it is asked to open.
cp "$build/demo.db" "$work/demo.db"
mkdir "$work/bin"
printf '#!/bin/sh\necho "$@" >> "%s/opened"\nexit "$(cat "%s/opener-status" 2>/dev/null || echo 0)"\n' \
    "$work" "$work" > "$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
{
    echo "create table if not exists t (x integer)"
    for i in $(seq 1 20000); do echo "insert into t values ($i)"; done
} > "$work/long.sql"

PATH="$work/bin:$PATH" QT_QPA_PLATFORM=xcb "$binary" >"$work/app.log" 2>&1 &
app_pid=$!

# The splash, then the data link dialog: cancelled; the connection string
# is typed instead, in the main window, the one window called Formquill.
window "Data Link Properties" >/dev/null
xdotool key Escape
wait_until "the data link dialog closing" gone "Data Link Properties"
alone() { [ "$(formquill_windows)" -eq 1 ]; }
wait_until "the main window showing alone" alone
main=$(window Formquill)
xdotool key alt+f e
window "Connection String" >/dev/null
xdotool type --delay 2 "Provider=SQLite;Data Source=$work/demo.db"
xdotool key Return
window Tables >/dev/null
xdotool key Return          # the first table: customers
# The picker closes once the grid window shows its rows.
wait_until "the table picker closing" gone Tables
sleep 1.5

# Points in the main window, whose frame the window manager places.
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# Two clicks on the name heading sort by name, descending.
click_at 160 52
sleep 0.5
click_at 160 52
sleep 0.5

# A Find for the current record's own value finds it: the first row's name.
click_at 160 70
xdotool key ctrl+f
window "Find in name" >/dev/null
xdotool key ctrl+a
xdotool type "Farah Haddad"
xdotool key Return
wait_until "the Find box closing" gone "Find in name"
sleep 1
[ "$(formquill_windows)" -eq 1 ] || fail "Find did not find the current record's value"

# Find customer 2 from the first row down.
click_at 60 70
xdotool key ctrl+f
window "Find in customer_id" >/dev/null
xdotool key ctrl+a
xdotool type 2
xdotool key Return
wait_until "the Find box closing" gone "Find in customer_id"
sleep 1
[ "$(formquill_windows)" -eq 1 ] || fail "Find said something (Record not found?)"

# File, Export, Text File, from the keyboard: F10 opens the grid's File menu.
focus "$main"
xdotool key F10
sleep 0.5
xdotool key Down Down Down Right Return
save_as "Save As" "$work/out.txt"
box=$(message_box "Exported as")
xdotool key Return
wait_until "the box \"Exported as\" closing" box_closed "$box"
[ -f "$work/out.txt" ] || fail "the export wrote nothing"
names=$(tail -n +2 "$work/out.txt" | cut -f 2 | tr -d '\r' | paste -sd ',')
[ "$names" = "Farah Haddad,Émilie Durand,Dmitri Sokolov,Chiara Benedetti,Bruno Okafor,Ada Lindqvist" ] \
    || fail "the export is not in the sorted order: $names"
# The exported file is opened once the box has been answered.
wait_until "the exported file being opened" grep -qs "out.txt" "$work/opened"

# Again through the menus' access keys (Alt+F, Ex_port, _Text File), now with
# an opener that fails as xdg-open does when no program takes the file: a
# box says so after "Exported as".
echo 4 > "$work/opener-status"
focus "$main"
xdotool key alt+f
sleep 0.5
xdotool key p t
save_as "Save As" "$work/out2.txt"
box=$(message_box "Exported as")
xdotool key Return
wait_until "the box \"Exported as\" closing" box_closed "$box"
wait_until "the second exported file being opened" grep -qs "out2.txt" "$work/opened"
box=$(message_box "No program could be started to open")
xdotool key Return
wait_until "the box about the opener closing" box_closed "$box"
rm -f "$work/opener-status"

# Ctrl+C copies the chosen cells, Ctrl+Shift+C with the field names first.
clipboard() { xclip -selection clipboard -o 2>/dev/null || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
focus "$main"
click_at 60 70
xdotool keydown shift mousemove --window "$main" 160 88 click 1 keyup shift
xdotool key ctrl+c
wait_until "the copy of two cells of two rows" clipboard_is "$(printf '6\tFarah Haddad\n5\tÉmilie Durand')"
xdotool key ctrl+shift+c
wait_until "the copy with the names" clipboard_is "$(printf 'customer_id\tname\n6\tFarah Haddad\n5\tÉmilie Durand')"

# The popup's Filter by this value on the first name keeps its one row;
# Clear filter brings back all six.
# The popup takes keys once it shows, which no window list tells; the
# pointer is moved off it so that no item is chosen by where it lies.
popup_item() {
    xdotool mousemove --window "$main" 160 70 click 3
    sleep 1.5
    xdotool mousemove --window "$main" 900 600
    sleep 0.3
    xdotool key $(printf 'Down %.0s' $(seq 1 "$1")) Return
}
popup_item 3   # Copy, Copy with names, Filter by this value
sleep 1
click_at 160 70
xdotool key ctrl+space ctrl+c
wait_until "the filtered column copied" clipboard_is "Farah Haddad"
popup_item 4   # ... Clear filter
sleep 1
click_at 160 70
xdotool key ctrl+space ctrl+c
wait_until "every row back after Clear filter" clipboard_is \
    "$(printf 'Farah Haddad\nÉmilie Durand\nDmitri Sokolov\nChiara Benedetti\nBruno Okafor\nAda Lindqvist')"

# A SQL window stays above the main window when the grid is clicked, and
# Esc closes it.
focus "$main"
xdotool key ctrl+s
sql=$(window "Single Statement")
click_at 100 230
sleep 1
# The window manager's list runs from the bottom of the stack to the top.
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
place() { tr ' ' '\n' <<<"$stacking" | grep -nx "$(printf '0x%x' "$1")" | cut -d: -f1; }
main_place=$(place "$main")
sql_place=$(place "$sql")
[ -n "$main_place" ] && [ -n "$sql_place" ] && [ "$sql_place" -gt "$main_place" ] \
    || fail "the SQL window went behind the main window after a click on the grid ($stacking)"
# A statement typed over two lines with Shift+Enter runs whole with Enter:
# had Shift+Enter run its first line alone, the insert would have failed
# and said so in a box.
customers() {
    rm -f "$work/count.txt"
    "$binary" export --connection "Provider=SQLite;Data Source=$work/demo.db" \
        --source "select count(*) from customers" --output "$work/count.txt" >/dev/null || return 1
    tail -n 1 "$work/count.txt" | tr -d '\r'
}
before_insert=$(customers) || fail "the customers could not be counted"
focus "$sql"
xdotool key ctrl+a Delete
xdotool type --delay 2 "insert into customers (customer_id, name)"
xdotool key shift+Return
xdotool type --delay 2 "values (99, 'Walk Through')"
xdotool key Return
one_more() { [ "$(customers)" = "$((before_insert + 1))" ]; }
wait_until "the two-line insert adding one customer" one_more
sleep 0.5
[ "$(formquill_windows)" -eq 1 ] || fail "the two-line insert said something"
# Ctrl+Up brings the statement back, Ctrl+Enter runs it once more: the
# same key again, refused by the database, in one box.
focus "$sql"
xdotool key ctrl+a Delete ctrl+Up ctrl+Return
box=$(message_box "the key customer_id 99 is taken")
xdotool key Return
wait_until "the box closing" box_closed "$box"
[ "$(customers)" = "$((before_insert + 1))" ] || fail "the recalled insert ran twice"
focus "$sql"
xdotool key Escape
wait_until "Esc closing the SQL window" gone "Single Statement"

# The script runner: a long script, started and stopped once it has written.
# While it runs it holds the database's lock nearly all the time, so the
# file's size and time tell that it commits; the rows are counted once it
# has stopped.
file_state() { stat -c '%s %y' "$work/demo.db"; }
changed_since() { [ "$(file_state)" != "$1" ]; }
still() {
    local before
    before=$(file_state)
    sleep 3
    [ "$(file_state)" = "$before" ]
}
focus "$main"
xdotool key ctrl+p
runner=$(window "Stored Procedures")
xdotool type --delay 2 "$work/long.sql"
execute() { xdotool mousemove --window "$runner" 284 324 click 1; }
cancel() { xdotool mousemove --window "$runner" 364 324 click 1; }
before=$(file_state)
execute
wait_until "the script writing to the database" changed_since "$before"
# A second change is a second commit: at least one row is in.
before=$(file_state)
wait_until "the script writing rows" changed_since "$before"
cancel
wait_until "the database holding still after Cancel" still
stopped=$(count_rows) || fail "the rows could not be counted after Cancel"
sleep 1
[ "$(count_rows)" = "$stopped" ] || fail "the script went on after Cancel"
[ "$stopped" -gt 0 ] && [ "$stopped" -lt 20000 ] || fail "Cancel did not stop the script ($stopped rows)"

# Started again, and the program exited while it runs.
focus "$runner"
before=$(file_state)
execute
wait_until "the script writing again" changed_since "$before"
focus "$main"
click_at 20 8
sleep 0.5
xdotool key Up Return       # File, Exit
message_box "Are you sure to exit program?" >/dev/null
xdotool key Return          # Yes
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
deadline=$((SECONDS + patience))
until ended; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the process did not end within $patience s of Yes to Exit"
    sleep 0.1
done
wait "$app_pid" || fail "the program exited with a failure"
app_pid=
echo "walkthrough passed: $stopped rows before Cancel"
