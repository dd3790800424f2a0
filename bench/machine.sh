# Sourced by every benchmark script: the machine it runs on, printed at its
# start, as bench/RESULTS.md notes each measurement's.
print_machine() {
    local model
    model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
    echo "machine: $(nproc --all) cores ($(nproc) usable by this run), ${model:-unknown model}, load average $(cut -d ' ' -f 1-3 /proc/loadavg)"
}
