#!/usr/bin/env bash
# Builds the large table the grid benchmarks open: table big with ROWS rows,
# the same schema and values as fetch_bench.cpp and compare-with-sqlite3.sh.
# With --random-names, name holds random text instead of 'customer N': two
# words of 3 to 9 letters, each letter random and of either case ("qWhzK
# PdmElrt"): no prefix shared, and an order under a collation (case
# ignored) that is not the order of their bytes.
# Usage: bench/make-big-db.sh [--random-names] ROWS PATH
# A PATH that already holds the table with ROWS rows of that kind is left as it is.
set -euo pipefail
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
random_names=false
if [ "${1:-}" = --random-names ]; then
    random_names=true
    shift
fi
[ $# -eq 2 ] || { echo "usage: $0 [--random-names] ROWS PATH" >&2; exit 2; }
rows=$1
path=$2
[[ $rows =~ ^[1-9][0-9]*$ ]] || { echo "ROWS must be a positive whole number" >&2; exit 2; }
batch=1000000

word() { # 3 to 9 letters
    local letters="" i
    for i in 1 2 3 4 5 6 7 8 9; do letters+="${letters:+, }65 + abs(random() % 26) + 32 * (random() & 1)"; done
    echo "substr(char($letters), 1, 3 + abs(random() % 7))"
}
if $random_names; then
    name="$(word) || ' ' || $(word)"
    kind="name not like 'customer %'"
else
    name="'customer ' || i"
    kind="name = 'customer 1'"
fi

schema='CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DECIMAL(10,2), ratio REAL, created TIMESTAMP, note TEXT)'

if [ -e "$path" ]; then
    have=$(sqlite3 -readonly "$path" "select max(id) || case when (select $kind from big where id = 1) then '' else ' other' end from big" 2>/dev/null || true)
    if [ "$have" = "$rows" ]; then
        echo "$path already has $rows rows"
        exit 0
    fi
    # Someone else's file, or a different size: never overwritten.
    echo "$path exists but holds ${have:-no table big} rows, not $rows of that kind; remove it first" >&2
    exit 1
fi

# Built aside and renamed at the end: with the journal off, an interrupted
# build would leave a file that must not pass for a finished one.
part=$path.partial
rm -f "$part"
sqlite3 -bail "$part" "$schema;"

start=$(date +%s)
from=1
while [ "$from" -le "$rows" ]; do
    to=$(( from + batch - 1 ))
    [ "$to" -le "$rows" ] || to=$rows
    # The journal and sync settings belong to the connection, so each batch
    # sets them again; one statement per batch keeps memory flat at any size.
    sqlite3 -bail "$part" >/dev/null <<SQL
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;
WITH RECURSIVE n(i) AS (SELECT $from UNION ALL SELECT i + 1 FROM n WHERE i < $to)
INSERT INTO big SELECT i, $name, (i % 10000) / 100.0, i / 7.0,
  datetime(1700000000 + i, 'unixepoch'), CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END FROM n;
SQL
    echo "$to / $rows rows, $(( $(date +%s) - start )) s"
    from=$(( to + 1 ))
done

have=$(sqlite3 -readonly "$part" 'select max(id) from big')
[ "$have" = "$rows" ] || { echo "build ended at $have rows, not $rows" >&2; exit 1; }
mv "$part" "$path"
echo "$path: $rows rows, $(du -h "$path" | cut -f1), $(( $(date +%s) - start )) s"
