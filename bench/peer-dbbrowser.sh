#!/usr/bin/env bash
# Measures DB Browser for SQLite, the peer tool, on the big table (see
# make-big-db.sh) the way Formquill's grid is measured: it drives the program
# on a private virtual X server and times what a person would do.
#
#   open     click the Browse Data tab; the table big is the only one, so it opens
#   last     click a cell, then Ctrl+End
#   first    Ctrl+Home (needed to bring the name column back into view)
#   sort     click the name column's header
#   filter   type FILTER_TEXT into the filter box under the name header (the
#            sort stays on, as it would for a person doing these in a row)
#
# The start row's time is when the main window shows, with the file open.
# After a step fails (time out, crash, a message box), the peer is started
# again for the next one; if the table then fails to open, the other steps
# are not tried.
#
# Timing comes from screenshots of the real screen, one every POLL seconds
# (after 60 s of a step, every 2 s). For each step two moments are reported:
#   rows  the first screenshot on which the grid shows the step's rows: the view
#         differs from the one before the action, the top row has dark text, and
#         no cell shows the peer's pink "loading..." placeholder;
#   idle  the first of two screenshots in a row, from rows on, on which the
#         status bar no longer shows the peer's "Busy" indicator (for the peer
#         this includes counting the rows).
# Both are upper bounds; the previous screenshot's time, a lower bound, is in
# the log. A step after which the peer stops working (no "Busy", under 10% of
# a core) with no rows on screen, and none a minute later, ends as "no rows",
# and the next step goes on with the same peer. The peer's CPU time per step
# is reported too, as the machine may be shared. Memory is VmRSS from /proc,
# sampled every 0.5 s, and VmHWM at the end.
#
# Usage: bench/peer-dbbrowser.sh PATH (installs sqlitebrowser if missing)
# Environment: STEP_TIMEOUT seconds per step (default 1800), POLL (default 0.5),
# FILTER_TEXT (default "customer 4242424").
# Screenshots, the memory log and results.txt stay in the folder it prints.
set -euo pipefail
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
[ $# -eq 1 ] || { echo "usage: $0 PATH" >&2; exit 2; }
db=$(realpath "$1")
step_timeout=${STEP_TIMEOUT:-1800}
poll=${POLL:-0.5}
filter_text=${FILTER_TEXT:-customer 4242424}
here=$(dirname "$(realpath "$0")")

if ! command -v sqlitebrowser >/dev/null; then
    echo "installing sqlitebrowser"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends sqlitebrowser >/dev/null
fi
for tool in Xvfb xdotool xprop xwd xwdtopnm pnmtopng python3 sqlite3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
# The system's interpreter starts faster than a version manager's shim.
python=$(command -v /usr/bin/python3 || command -v python3)
rows=$(sqlite3 -readonly "$db" 'select max(id) from big')
version=$(QT_QPA_PLATFORM=offscreen sqlitebrowser --version 2>&1 | grep -m1 Version)

# shellcheck source=tests/shell/xvfb.bash
source "$here/../tests/shell/xvfb.bash"
shots=$(mktemp -d /tmp/peer-dbbrowser.XXXXXX)
sampler_pid=
stop_sampler() {
    [ -n "$sampler_pid" ] && kill "$sampler_pid" 2>/dev/null || true
    sampler_pid=
}
trap 'stop_sampler; cleanup' EXIT
trap 'exit 143' TERM INT
start_xvfb
export SHOTS=$shots

# Fresh settings each run, so the peer starts with its default layout, which
# the screen positions below assume (1024x768 screen).
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Looks at the screen. The regions assume the peer's default layout on the
# 1024x768 screen; the screenshots kept show whether that still holds.
#   screen.py ready PID T0 TIMEOUT: waits for the main window, drawn; prints
#     "ready SECONDS TAB-HASH" or the reason it failed
#   screen.py grid: prints the hash of the grid's cells
#   screen.py watch STEP GUARD BEFORE T0 TIMEOUT POLL PID: waits for the step's
#     rows and for the end of "Busy"; prints "RESULT<tab>ROWS<tab>IDLE"
cat >"$work/screen.py" <<'PY'
import hashlib, os, subprocess, sys, time

TAB = (160, 68, 100, 24)     # the Browse Data tab
ROW = (92, 190, 390, 22)     # the grid's top row, right of the row numbers
GRID = (92, 190, 390, 460)   # the grid's cells
BUSY = (800, 714, 175, 20)   # where the status bar shows "Busy"
SHOTS = os.environ["SHOTS"]
NO_ROWS_GRACE = 60           # seconds a peer that stopped working gets to show rows


class Frame:
    """One screenshot; xwdtopnm copes with every layout xwd writes (the
    peer's windows make it write a multi-visual one)."""

    def __init__(self):
        self.started = time.time()
        xwd = subprocess.Popen(["xwd", "-root", "-silent"], stdout=subprocess.PIPE)
        self.ppm = subprocess.run(["xwdtopnm"], stdin=xwd.stdout, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL).stdout
        xwd.wait()
        self.taken = time.time()
        self.width, height, maxval = map(int, self.ppm[2:40].split(maxsplit=3)[:3])
        self.size = 6 if maxval > 255 else 3
        self.pixels = len(self.ppm) - self.width * height * self.size

    def rows(self, box):
        x, y, w, h = box
        at = lambda r, c: self.pixels + (r * self.width + c) * self.size
        return [self.ppm[at(r, x):at(r, x + w)] for r in range(y, y + h)]

    def colours(self, box, every=1):
        step = self.size // 3  # the high byte of each sample is enough
        for row in self.rows(box)[::every]:
            for p in range(0, len(row), self.size * every):
                yield row[p], row[p + step], row[p + 2 * step]

    def hash(self, box):
        return hashlib.md5(b"".join(self.rows(box))).hexdigest()[:12]

    def dark(self, box):
        return sum(max(c) < 64 for c in self.colours(box))

    def light(self, box):
        return sum(min(c) > 200 for c in self.colours(box))

    def busy(self):
        return any(min(c) < 200 for c in self.colours(BUSY))

    def loading(self):
        """Cells still showing the peer's pink "loading..." placeholder."""
        return any(r > 240 and 170 < g < 215 and 170 < b < 215 and abs(g - b) < 12
                   for r, g, b in self.colours(GRID, 2))

    def keep(self, name):
        with open(os.path.join(SHOTS, name + ".png"), "wb") as out:
            subprocess.run(["pnmtopng"], input=self.ppm, stdout=out, stderr=subprocess.DEVNULL)


def log(line):
    print(line, file=sys.stderr)
    with open(os.path.join(SHOTS, "log.txt"), "a") as out:
        print(line, file=out)


def stat(pid):
    """The fields of /proc/PID/stat after the name, or None once it has gone."""
    try:
        with open(f"/proc/{pid}/stat") as out:
            return out.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None


def alive(pid):
    # A crashed peer stays a zombie until waited for.
    fields = stat(pid)
    return fields is not None and fields[0] != "Z"


def cpu_seconds(pid):
    fields = stat(pid)
    return 0.0 if fields is None else (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def windows(pid, *name):
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", pid, *name],
                           capture_output=True, text=True).stdout
    return found.split()


def message_box(pid):
    """A message box of the peer's own (e.g. "the database is currently busy")."""
    for w in windows(pid):
        kind = subprocess.run(["xprop", "-id", w, "_NET_WM_WINDOW_TYPE"],
                              capture_output=True, text=True).stdout
        if "DIALOG" in kind:
            return True
    return False


def ready(pid, t0, timeout):
    while True:
        if not alive(pid):
            return "crashed at start"
        if time.time() - t0 > timeout:
            return f"no window within {timeout:g} s"
        if windows(pid, "--name", "DB Browser for SQLite - "):
            frame = Frame()
            # Drawn: the tab's label on a light ground, not a black new window.
            if frame.dark(TAB) > 10 and frame.light(TAB) > 1000:
                frame.keep("start-window")
                return f"ready {frame.taken - t0:.2f} {frame.hash(TAB)}"
        time.sleep(0.1)


def watch(step, guard, before, t0, timeout, poll, pid):
    rows = calm = settled = quiet = None
    busy_seen = False
    previous = 0.0
    cpu_before, cpu_at = cpu_seconds(pid), time.time()
    next_keep = 30
    while True:
        if not alive(pid):
            return f"crashed after {time.time() - t0:.0f} s", rows, None
        if time.time() - t0 > timeout:
            Frame().keep(step + "-timeout")
            return f"did not finish within {timeout:g} s", rows, None
        if message_box(pid):
            Frame().keep(step + "-message")
            return "a message box appeared", rows, None
        frame = Frame()
        at = frame.taken - t0
        cpu_now, now = cpu_seconds(pid), time.time()
        working = (cpu_now - cpu_before) / (now - cpu_at) > 0.1
        cpu_before, cpu_at = cpu_now, now
        changed = frame.hash(TAB if guard == "tab" else GRID) != before
        if rows is None and changed and frame.dark(ROW) > 10 and not frame.loading():
            rows = at
            log(f"  {step}: rows on screen at {at:.2f} s (previous screenshot {previous:.2f} s)")
            frame.keep(step + "-rows")
        if frame.busy():
            busy_seen, calm = True, None
        elif calm is None:
            calm = at
        elif rows is not None:
            idle = max(calm, rows)
            log(f"  {step}: idle at {idle:.2f} s")
            frame.keep(step + "-idle")
            return "finished", rows, idle
        # Without rows, stopping work is told by the CPU as well, since the
        # peer may show no "Busy" while it struggles with the view.
        busy_seen = busy_seen or working
        if frame.busy() or working:
            quiet = None
        elif quiet is None:
            quiet = at
        elif rows is None and busy_seen and settled is None:
            # The peer has stopped working but shows no rows; they may still come.
            settled = quiet
            log(f"  {step}: idle at {settled:.2f} s, with no rows on screen")
            frame.keep(step + "-idle-without-rows")
        if rows is None and settled is not None and at - settled > NO_ROWS_GRACE:
            return f"no rows; idle at {settled:.0f} s", None, None
        if at >= next_keep:
            frame.keep(f"{step}-at-{next_keep}s")
            next_keep *= 2
        previous = frame.started - t0
        pause = (poll if at < 60 else 2.0) - (time.time() - frame.started)
        if pause > 0:
            time.sleep(pause)


command = sys.argv[1]
if command == "ready":
    print(ready(sys.argv[2], float(sys.argv[3]), float(sys.argv[4])))
elif command == "grid":
    print(Frame().hash(GRID))
elif command == "watch":
    step, guard, before, t0, timeout, poll, pid = sys.argv[2:9]
    result, rows, idle = watch(step, guard, before, float(t0), float(timeout), float(poll), pid)
    show = lambda t: "-" if t is None else f"{t:.2f}"
    print(f"{result}\t{show(rows)}\t{show(idle)}")
PY
screen() { "$python" "$work/screen.py" "$@"; }

now() { date +%s.%N; }
log() { echo "$*" | tee -a "$shots/log.txt"; }
hz=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat" 2>/dev/null || echo 0; }

# Appends "epoch VmRSS-kB" for the running peer every half second.
start_sampler() {
    local pid=$app_pid
    (
        while [ -r "/proc/$pid/status" ]; do
            kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
            [ -n "$kb" ] && echo "$(now) $kb"
            sleep 0.5
        done
    ) >>"$shots/rss.log" &
    sampler_pid=$!
}
# Highest sampled VmRSS in MB from an epoch on.
peak_mb() { awk -v a="$1" '$1 >= a && $2 > m { m = $2 } END { printf "%.0f", m / 1024 }' "$shots/rss.log"; }
rss_mb() { awk '/^VmRSS/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status" 2>/dev/null || echo -; }

format='%-7s %-34s %8s %8s %12s %11s %7s\n'
# shellcheck disable=SC2059
printf "$format" step result rows_s idle_s peak_rss_MB end_rss_MB cpu_s >"$shots/results.txt"
# shellcheck disable=SC2059
record() { printf "$format" "$@" | tee -a "$shots/results.txt"; }

# Times step $1, whose action has just been taken at epoch $4; $2 names the
# region ("tab" or "grid") that must differ from its hash $3 from before.
# Returns non-zero if the peer is not fit for the next step.
watch_step() {
    local step=$1 guard=$2 before=$3 t0=$4 cpu0=$5 result rows idle cpu
    IFS=$'\t' read -r result rows idle < <(screen watch "$step" "$guard" "$before" "$t0" "$step_timeout" "$poll" "$app_pid")
    cpu=$(awk -v a="$(cpu_ticks)" -v b="$cpu0" -v hz="$hz" 'BEGIN { printf "%.1f", (a - b) / hz }')
    record "$step" "$result" "$rows" "$idle" "$(peak_mb "$t0")" "$(rss_mb)" "$cpu"
    [ "$result" = finished ] || [[ $result == "no rows;"* ]]
}

# Starts the peer on the database and opens big in Browse Data.
start_and_open() {
    local t0 state seconds hash cpu0 t1
    echo "--- start at $(date)" >>"$shots/sqlitebrowser.log"
    t0=$(now)
    sqlitebrowser "$db" >>"$shots/sqlitebrowser.log" 2>&1 &
    app_pid=$!
    start_sampler
    read -r state seconds hash < <(screen ready "$app_pid" "$t0" 300)
    if [ "$state" != ready ]; then
        record start "$state $seconds $hash" - - - - -
        return 1
    fi
    log "  start: window ready at $seconds s"
    record start "window with the file open" "$seconds" - "$(peak_mb "$t0")" "$(rss_mb)" -
    cpu0=$(cpu_ticks)
    t1=$(now)
    xdotool mousemove 208 80 click 1
    watch_step open tab "$hash" "$t1" "$cpu0"
}

healthy=1
opens=1
# Whether step $1 can be tried; a peer whose last step failed is started again.
ready_for() {
    if [ "$healthy" = 0 ] && [ "$opens" = 1 ]; then
        log "  restarting the peer for the next step"
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
        stop_sampler
        if start_and_open; then healthy=1; else opens=0; fi
    fi
    [ "$opens" = 1 ] || record "$1" "not tried: the table did not open" - - - - -
    [ "$opens" = 1 ]
}

# Hash of the grid once the screen has settled after a click.
settled_grid() { sleep 1; screen grid; }

log "DB Browser for SQLite on $db ($rows rows); screenshots in $shots"
log "$version; $(nproc) cores; load average $(cut -d' ' -f1-3 /proc/loadavg)"
# Read the file once so every run starts with it in the page cache.
t=$(now)
cat "$db" >/dev/null
log "file read into the page cache in $(awk -v a="$(now)" -v b="$t" 'BEGIN { printf "%.1f", a - b }') s"

start_and_open || { healthy=0; opens=0; }

if ready_for last; then
    xdotool mousemove 180 201 click 1
    before=$(settled_grid)
    cpu0=$(cpu_ticks); t=$(now)
    xdotool key ctrl+End
    watch_step last grid "$before" "$t" "$cpu0" || healthy=0
fi

if ready_for first; then
    before=$(settled_grid)
    cpu0=$(cpu_ticks); t=$(now)
    xdotool key ctrl+Home
    watch_step first grid "$before" "$t" "$cpu0" || healthy=0
fi

if ready_for sort; then
    before=$(settled_grid)
    cpu0=$(cpu_ticks); t=$(now)
    xdotool mousemove 190 150 click 1
    watch_step sort grid "$before" "$t" "$cpu0" || healthy=0
fi

if ready_for filter; then
    xdotool mousemove 190 174 click 1
    before=$(settled_grid)
    xdotool type --delay 30 "$filter_text"
    cpu0=$(cpu_ticks); t=$(now)
    watch_step filter grid "$before" "$t" "$cpu0" || healthy=0
fi

log "peak resident memory (VmHWM) of the last start: $(awk '/^VmHWM/ { printf "%.0f", $2 / 1024 }' "/proc/$app_pid/status" 2>/dev/null || echo -) MB"
log "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
echo
cat "$shots/results.txt"
