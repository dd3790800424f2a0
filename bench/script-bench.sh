#!/usr/bin/env bash
# 30,000 one-row selects through run-script beside the database's own shell,
# best of three, both pinned to the same cores:
#   - a script that repeats one text (select 1;),
#   - a script of a different text a line (select x from t where id = N),
#   - one of a different text and row a line (select N as n, 'line N' as
#     text;, as compare-with-sqlite3.sh runs it), at 30,000 lines and at
#     300,000, where the per-line cost shows apart from the start.
# SQLite always; PostgreSQL and MariaDB through their ODBC drivers beside
# psql -f and mariadb when run under scripts/with-postgres / with-mariadb
# (psqlODBC both with the test servers' UseDeclareFetch=0 and without it,
# where the program reads a select through a cursor of its own):
#   scripts/with-postgres scripts/with-mariadb bench/script-bench.sh build
# Usage: bench/script-bench.sh [build-dir] [cores, default 2] [build-dir before]
# With a third build folder, its formquill runs beside the first, alternated.
set -euo pipefail
build=$(realpath "${1:-build}")
cores=${2:-2}
before=${3:+$(realpath "$3")}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT


# shellcheck source=bench/machine.sh
. "$(dirname "$0")/machine.sh"
echo "$(print_machine); pinned to core(s) $cores"

# Prints the seconds of the best (fastest) of three runs.
best_of_three() {
    local best="" s
    for _ in 1 2 3; do
        # To the millisecond: time(1)'s hundredths are a seventh of a 30,000-line run.
        local t0 t1
        t0=$(date +%s%N)
        "$@" >/dev/null 2>&1
        t1=$(date +%s%N)
        s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
        if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
    done
    echo "$best"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '%-40s %10s %10s %8s\n' "$1" "$2" "$3" "$(ratio "$2" "$3")"; }

lines=30000
seq 1 $lines | sed 's/.*/select 1;/' > "$work/same.sql"
seq 1 $lines | sed 's/.*/select x from t where id = &;/' > "$work/each.sql"
seq 1 $lines | sed "s/.*/select & as n, 'line &' as text;/" > "$work/rows.sql"
seq 1 $((lines * 10)) | sed "s/.*/select & as n, 'line &' as text;/" > "$work/rows300k.sql"

db=$work/script.db
sqlite3 "$db" "create table t (id integer primary key, x varchar(20));
  with recursive n(i) as (select 1 union all select i + 1 from n where i < $lines)
  insert into t select i, 'value ' || i from n;"

printf '%-40s %10s %10s %8s\n' task formquill shell ratio
for script in same each rows rows300k; do
    if [ -n "$before" ]; then
        was=$(best_of_three taskset -c "$cores" "$before/formquill" run-script --connection "Provider=SQLite;Data Source=$db" "$work/$script.sql")
    fi
    fq=$(best_of_three taskset -c "$cores" "$build/formquill" run-script --connection "Provider=SQLite;Data Source=$db" "$work/$script.sql")
    sh=$(best_of_three taskset -c "$cores" sh -c "sqlite3 '$db' < '$work/$script.sql'")
    row "sqlite: $(wc -l < "$work/$script.sql") selects ($script text)" "$fq" "$sh"
    if [ -n "$before" ]; then row "  the same, before" "$was" "$sh"; fi
done
# The start alone: a script of one line, best of twenty, to the millisecond.
head -n 1 "$work/rows.sql" > "$work/one.sql"
start() { perf stat -r 20 -x, -e task-clock "$@" 2>&1 >/dev/null | awk -F, '{ printf "%.4f", $1 / 1000 }'; }
if command -v perf >/dev/null; then
    row "start: a one-line script, task-clock" \
        "$(start taskset -c "$cores" "$build/formquill" run-script --connection "Provider=SQLite;Data Source=$db" "$work/one.sql")" \
        "$(start taskset -c "$cores" sh -c "sqlite3 '$db' < '$work/one.sql'")"
fi

if [ -n "${FORMQUILL_PG_NATIVE_CONNECTION:-}" ]; then
    # The server's port, from the connection string the script exported.
    PGPORT=$(sed 's/.*Port=\([0-9]*\).*/\1/' <<<"$FORMQUILL_PG_NATIVE_CONNECTION")
    export PGHOST=127.0.0.1 PGPORT PGUSER=postgres PGDATABASE=fqtest
    psql -q -c "drop table if exists t; create table t (id integer primary key, x varchar(20));
      insert into t select i, 'value ' || i from generate_series(1, $lines) i;" >/dev/null
    for script in same each; do
        fq=$(best_of_three taskset -c "$cores" "$build/formquill" run-script --connection "$FORMQUILL_PG_CONNECTION" "$work/$script.sql")
        sh=$(best_of_three taskset -c "$cores" psql -q -f "$work/$script.sql")
        row "psqlODBC: 30,000 selects ($script text)" "$fq" "$sh"
        # A string that leaves the fetch to the program: its own cursor.
        cursor=$(sed -E 's/(^|;)UseDeclareFetch=[^;]*;?/\1/I' <<<"$FORMQUILL_PG_CONNECTION")
        fq=$(best_of_three taskset -c "$cores" "$build/formquill" run-script --connection "$cursor" "$work/$script.sql")
        row "psqlODBC, own cursor ($script text)" "$fq" "$sh"
    done
fi
if [ -n "${FORMQUILL_MARIADB_SOCKET:-}" ]; then
    my() { mariadb --no-defaults --socket="$FORMQUILL_MARIADB_SOCKET" -u root fqtest "$@"; }
    my -e "drop table if exists t; create table t (id integer primary key, x varchar(20));
      insert into t select seq, concat('value ', seq) from seq_1_to_$lines;" >/dev/null
    for script in same each; do
        fq=$(best_of_three taskset -c "$cores" "$build/formquill" run-script --connection "$FORMQUILL_MARIADB_CONNECTION" "$work/$script.sql")
        sh=$(best_of_three taskset -c "$cores" sh -c "mariadb --no-defaults --socket='$FORMQUILL_MARIADB_SOCKET' -u root fqtest < '$work/$script.sql'")
        row "MariaDB ODBC: 30,000 selects ($script text)" "$fq" "$sh"
    done
fi
