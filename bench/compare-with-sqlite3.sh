#!/usr/bin/env bash
# Side by side with the sqlite3 shell on the same files, best of three:
#  1. export a 1,000,000-row and a 10,000,000-row table to tab-separated text
#     (wall time and peak resident memory);
#  2. run a 10,000-line script of inserts.
# Usage: bench/compare-with-sqlite3.sh [build-dir] [data-dir]
# The databases are made in data-dir (default /tmp/formquill-bench) on first use and kept.
set -euo pipefail
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
build=$(realpath "${1:-build}")
data=${2:-/tmp/formquill-bench}
mkdir -p "$data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_db() { # rows path
    [ -f "$2" ] && return
    sqlite3 "$2.new" >/dev/null <<SQL
PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;
CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2),
                  ratio REAL, created TIMESTAMP, note TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $1)
INSERT INTO big SELECT i, 'customer ' || i, (i % 10000) / 100.0, i / 7.0,
  datetime(1700000000 + i, 'unixepoch'), CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END FROM n;
SQL
    mv "$2.new" "$2"
}

# Prints "seconds peak-MiB" of the best (fastest) of three runs.
best_of_three() {
    local best="" line runs=""
    for _ in 1 2 3; do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -n 1)
        if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best=$line; fi
        runs="$runs ${line% *}"
    done
    echo "  runs (s):$runs" >&2
    awk -v s="${best% *}" -v k="${best#* }" 'BEGIN { printf "%.2f %.1f", s, k / 1024 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-34s %18s %18s %8s\n' task "formquill s / MiB" "sqlite3 s / MiB" "ratio"
for rows in 1000000 10000000; do
    db=$data/big-$rows.db
    make_db "$rows" "$db"
    read -r fq_s fq_m <<<"$(best_of_three "$build/formquill" export --connection "Provider=SQLite;Data Source=$db" \
        --table big --output "$work/fq.txt")"
    read -r sh_s sh_m <<<"$(best_of_three sh -c "sqlite3 -header -separator \"\$(printf '\t')\" '$db' 'select * from big' > '$work/shell.txt'")"
    printf '%-34s %10s / %5s %10s / %5s %8s\n' "export $rows rows" "$fq_s" "$fq_m" "$sh_s" "$sh_m" "$(ratio "$fq_s" "$sh_s")"
    rm -f "$work/fq.txt" "$work/shell.txt"
done

script_db=$work/script.db
sqlite3 "$script_db" 'CREATE TABLE log (id INTEGER, text VARCHAR(40));'
cp "$script_db" "$work/shell-script.db"
for i in $(seq 1 10000); do echo "insert into log values ($i, 'line $i');"; done > "$work/script.sql"
read -r fq_s _ <<<"$(best_of_three "$build/formquill" run-script --connection "Provider=SQLite;Data Source=$script_db" "$work/script.sql")"
read -r sh_s _ <<<"$(best_of_three sh -c "sqlite3 '$work/shell-script.db' < '$work/script.sql'")"
printf '%-34s %18s %18s %8s\n' "script of 10,000 inserts" "$fq_s" "$sh_s" "$(ratio "$fq_s" "$sh_s")"

# One-row selects: each line's rows reach the transcript, as they reach the grid.
for i in $(seq 1 30000); do echo "select $i as n, 'line $i' as text;"; done > "$work/selects.sql"
read -r fq_s _ <<<"$(best_of_three "$build/formquill" run-script --connection "Provider=SQLite;Data Source=$script_db" "$work/selects.sql")"
read -r sh_s _ <<<"$(best_of_three sh -c "sqlite3 '$work/shell-script.db' < '$work/selects.sql' > /dev/null")"
printf '%-34s %18s %18s %8s\n' "script of 30,000 selects" "$fq_s" "$sh_s" "$(ratio "$fq_s" "$sh_s")"
