# Sourced by the server benchmarks: how a command is timed and the figures printed.
# Needs $work, a scratch folder.

# Best of three: the lowest time and the lowest peak memory, "seconds KiB".
best_of_three() {
    local i
    for i in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
        cat "$work/time"
    done | sort -n -k1,1 | awk 'NR == 1 { t = $1 } { m = (NR == 1 || $2 < m) ? $2 : m } END { print t, m }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
