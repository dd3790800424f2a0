#!/usr/bin/env bash
# Side by side with psql on the same PostgreSQL table: export 1,000,000 rows
# of 6 columns to tab-separated text, through ODBC and through libpq
# (formquill export with each connection string) and through psql's \copy.
# Prints the best wall time and peak memory of three runs of each; the two
# exports must write the same bytes. Then a script of 30,000 one-row selects
# through formquill run-script (both ways) and psql -f.
# Usage: bench/compare-with-psql.sh [build-dir [rows]]
# Uses the server FORMQUILL_PG_CONNECTION names; without one, starts its own
# under scripts/with-postgres.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
if [ -z "${FORMQUILL_PG_CONNECTION:-}" ]; then
    exec bash "$here/../scripts/with-postgres" bash "$(readlink -f "$0")" "$@"
fi
build=$(realpath "${1:-$here/../build}")
rows=${2:-1000000}
work=$(mktemp -d)
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
trap 'rm -rf "$work"' EXIT

# The program's own choice of fetch mode is measured, not the test suite's.
connection=$(printf '%s' "$FORMQUILL_PG_CONNECTION" | sed -E 's/(^|;)UseDeclareFetch=[^;]*;?/\1/I')
setting() { printf '%s' "$connection" | tr ';' '\n' | sed -nE "s/^$1=//Ip" | head -n 1; }
export PGHOST=$(setting Server) PGPORT=$(setting Port) PGDATABASE=$(setting Database) PGUSER=$(setting Uid)
native="Provider=PostgreSQL;Host=$PGHOST;Port=$PGPORT;Database=$PGDATABASE;User ID=$PGUSER"

psql -q -v ON_ERROR_STOP=1 -v rows="$rows" <<'SQL'
SET client_min_messages TO warning;
DROP TABLE IF EXISTS big;
CREATE TABLE big (id integer PRIMARY KEY, name varchar(40), amount numeric(10,2),
                  ratio double precision, created timestamp, note text);
INSERT INTO big SELECT i, 'customer ' || i, (i % 10000) / 100.0, i / 7.0,
  timestamp '2023-11-14 22:13:20' + i * interval '1 second',
  CASE WHEN i % 3 = 0 THEN NULL ELSE 'note ' || (i % 97) END
  FROM generate_series(1, :rows) AS i;
VACUUM ANALYZE big;
SQL

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

read -r fq_time fq_kib < <(best_of_three "$build/formquill" export --connection "$connection" --table big \
    --output "$work/fq.txt")
read -r lp_time lp_kib < <(best_of_three "$build/formquill" export --connection "$native" --table big \
    --output "$work/libpq.txt")
read -r pg_time pg_kib < <(best_of_three psql -c "\\copy (select * from big) to '$work/psql.txt'")
written=$(($(wc -l <"$work/fq.txt") - 1))
[ "$written" -eq "$rows" ] || { echo "compare-with-psql: the export wrote $written rows, not $rows" >&2; exit 1; }
cmp -s "$work/fq.txt" "$work/libpq.txt" || { echo "compare-with-psql: the libpq export differs from ODBC's" >&2; exit 1; }

print_machine
printf '%-24s %10s %10s %10s %8s %8s\n' "export $rows rows" ODBC libpq psql "ratio" "ratio"
printf '%-24s %10s %10s %10s %8s %8s\n' "" "" "" "" "ODBC" "libpq"
printf '%-24s %10.2f %10.2f %10.2f %8s %8s\n' "wall time (s)" "$fq_time" "$lp_time" "$pg_time" \
    "$(ratio "$fq_time" "$pg_time")" "$(ratio "$lp_time" "$pg_time")"
printf '%-24s %10s %10s %10s %8s %8s\n' "peak memory (MiB)" "$(mib "$fq_kib")" "$(mib "$lp_kib")" "$(mib "$pg_kib")" \
    "$(ratio "$fq_kib" "$pg_kib")" "$(ratio "$lp_kib" "$pg_kib")"

for i in $(seq 1 30000); do echo "select $i as n, 'line $i' as text;"; done > "$work/selects.sql"
read -r fs_time _ < <(best_of_three "$build/formquill" run-script --connection "$connection" "$work/selects.sql")
read -r ls_time _ < <(best_of_three "$build/formquill" run-script --connection "$native" "$work/selects.sql")
read -r ps_time _ < <(best_of_three sh -c "psql -q -f '$work/selects.sql' > /dev/null")
printf '%-24s %10.2f %10.2f %10.2f %8s %8s\n' "30,000 selects (s)" "$fs_time" "$ls_time" "$ps_time" \
    "$(ratio "$fs_time" "$ps_time")" "$(ratio "$ls_time" "$ps_time")"
