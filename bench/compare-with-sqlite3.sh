#!/usr/bin/env bash
# Side by side with the sqlite3 shell on the same files:
#  1. export a 1,000,000-row table to tab-separated text;
#  2. run a 10,000-line script of inserts.
# Usage: bench/compare-with-sqlite3.sh [build-dir]
set -euo pipefail
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/big.db
sqlite3 "$db" <<'SQL'
PRAGMA journal_mode=DELETE;
CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2),
                  ratio REAL, created TIMESTAMP, note TEXT);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)
INSERT INTO big SELECT i, 'customer ' || i, (i % 10000) / 100.0, i / 7.0,
  datetime(1700000000 + i, 'unixepoch'), CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END FROM n;
CREATE TABLE log (id INTEGER, text VARCHAR(40));
SQL
for i in $(seq 1 10000); do echo "insert into log values ($i, 'line $i');"; done > "$work/script.sql"
cp "$db" "$work/shell.db"

seconds() { local s; s=$(date +%s.%N); "$@" >/dev/null; awk -v a="$(date +%s.%N)" -v b="$s" 'BEGIN { print a - b }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

fq_export=$(seconds "$build/formquill" export --connection "Provider=SQLite;Data Source=$db" --table big --output "$work/fq.txt")
sh_export=$(seconds sh -c "sqlite3 -header -separator \"\$(printf '\t')\" '$work/shell.db' 'select * from big' > '$work/shell.txt'")
fq_script=$(seconds "$build/formquill" run-script --connection "Provider=SQLite;Data Source=$db" "$work/script.sql")
sh_script=$(seconds sh -c "sqlite3 '$work/shell.db' < '$work/script.sql'")

printf '%-32s %10s %10s %8s\n' task formquill sqlite3 ratio
printf '%-32s %10.2f %10.2f %8.2f\n' "export 1,000,000 rows" "$fq_export" "$sh_export" "$(ratio "$fq_export" "$sh_export")"
printf '%-32s %10.2f %10.2f %8.2f\n' "script of 10,000 inserts" "$fq_script" "$sh_script" "$(ratio "$fq_script" "$sh_script")"
