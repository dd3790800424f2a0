# Sourced by the scripts that run a tool: each missing one is named with the
# command that installs it.
#
#   need_tools PURPOSE TOOL...     PURPOSE: run, build or test (scripts/install-deps)
need_tools() {
    local purpose=$1 tool missing=()
    shift
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "${missing[*]} $([ ${#missing[@]} -eq 1 ] && echo is || echo are) missing: run scripts/install-deps $purpose" >&2
        return 1
    fi
}
