#!/usr/bin/env bash
# A sort by a text column on one processor, beside the sqlite3 shell's
# `order by` on the same one: the table of `customer N` names and one of
# random names (make-big-db.sh --random-names), best of three each, the
# two alternated run by run so a change of load moves both.
# formquill's figure is the sort alone (fetch_bench sort=name, the rows
# already fetched); sqlite3's the whole statement, which reads the table too.
# Usage: bench/sort-one-core.sh [build-dir] [rows] [data-dir]
# BENCH_CPU picks the processor (default the last). The databases are made
# in data-dir (default /tmp/formquill-bench) on first use and kept.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/measure.sh
source "$here/measure.sh"
print_machine
build=$(realpath "${1:-build}")
rows=${2:-10000000}
data=${3:-/tmp/formquill-bench}
mkdir -p "$data"

printf '%-26s %12s %12s %8s\n' table "formquill s" "sqlite3 s" ratio
for kind in customer random; do
    db=$data/sort-$kind-$rows.db
    if [ "$kind" = random ]; then
        "$here/make-big-db.sh" --random-names "$rows" "$db" >/dev/null
    else
        "$here/make-big-db.sh" "$rows" "$db" >/dev/null
    fi
    fq_best="" sh_best=""
    for _ in 1 2 3; do
        fq=$(taskset -c "$bench_cpu" "$build/bench/fetch_bench" "$db" "$rows" sort=name |
            sed -n 's/^sort by name: *\([0-9.]*\) s.*/\1/p')
        [ -n "$fq" ] || { echo "fetch_bench printed no sort time" >&2; exit 1; }
        /usr/bin/time -f '%e' -o "$work/time" taskset -c "$bench_cpu" sqlite3 "$db" \
            "select id from big order by name" >/dev/null
        sh=$(cat "$work/time")
        echo "  run: formquill $fq s, sqlite3 $sh s" >&2
        fq_best=$(awk -v a="$fq" -v b="${fq_best:-$fq}" 'BEGIN { print (a < b ? a : b) }')
        sh_best=$(awk -v a="$sh" -v b="${sh_best:-$sh}" 'BEGIN { print (a < b ? a : b) }')
    done
    printf '%-26s %12s %12s %8s\n' "$kind names, $rows" "$fq_best" "$sh_best" "$(ratio "$fq_best" "$sh_best")"
done
