# Sourced by the server benchmarks: how a command is timed and the figures printed.
# Needs $work, a scratch folder. Every measured command, this program's and
# the client it is compared with alike, runs pinned to one processor
# (BENCH_CPU, default the last), so neither gains from spreading its threads
# and a busy machine moves both the same way.

bench_cpu=${BENCH_CPU:-$(($(nproc) - 1))}

# The machine the figures come from.
print_machine() {
    printf 'machine: %s processors, %s, load average %s; pinned to processor %s\n' "$(nproc --all)" \
        "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" \
        "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$bench_cpu"
}

# Best of three: the lowest time and the lowest peak memory, "seconds KiB".
# The three times go to standard error, so the spread is seen beside it.
best_of_three() {
    local i
    for i in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" taskset -c "$bench_cpu" "$@" >/dev/null
        cat "$work/time"
    done | sort -n -k1,1 | awk '{ runs = runs " " $1 } NR == 1 { t = $1 } { m = (NR == 1 || $2 < m) ? $2 : m }
        END { print "  runs (s):" runs > "/dev/stderr"; print t, m }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
