#!/usr/bin/env bash
# Side by side with the mariadb client on the same MariaDB table: export
# ROWS (default 1,000,000) rows of 6 columns to tab-separated text, through
# ODBC (formquill export) and through `mariadb --batch`. Prints the best wall
# time and peak memory of three runs of each.
# Usage: bench/compare-with-mariadb.sh [build-dir] [rows]
# Uses the server FORMQUILL_MARIADB_CONNECTION names (and the socket in
# FORMQUILL_MARIADB_SOCKET); without one, starts its own under
# scripts/with-mariadb.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
if [ -z "${FORMQUILL_MARIADB_CONNECTION:-}" ]; then
    exec bash "$here/../scripts/with-mariadb" bash "$(readlink -f "$0")" "$@"
fi
build=$(realpath "${1:-$here/../build}")
rows=${2:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

connection=$FORMQUILL_MARIADB_CONNECTION
setting() { printf '%s' "$connection" | tr ';' '\n' | sed -nE "s/^$1=//Ip" | head -n 1; }
client=(mariadb --no-defaults -h "$(setting Server)" -P "$(setting Port)" -u "$(setting Uid)" "$(setting Database)")
if [ -n "${FORMQUILL_MARIADB_SOCKET:-}" ]; then
    client=(mariadb --no-defaults --socket="$FORMQUILL_MARIADB_SOCKET" -u "$(setting Uid)" "$(setting Database)")
fi

"${client[@]}" >/dev/null <<SQL
DROP TABLE IF EXISTS big;
CREATE TABLE big (id integer PRIMARY KEY, name varchar(40), amount decimal(10,2),
                  ratio double, created datetime, note text);
INSERT INTO big SELECT seq, concat('customer ', seq), (seq % 10000) / 100.0, seq / 7.0,
  timestamp '2023-11-14 22:13:20' + interval seq second,
  CASE WHEN seq % 3 = 0 THEN NULL ELSE concat('note ', seq % 97) END
  FROM seq_1_to_$rows;
ANALYZE TABLE big;
SQL

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

read -r fq_time fq_kib < <(best_of_three "$build/formquill" export --connection "$connection" --table big \
    --output "$work/fq.txt")
# The client writes to standard output; the file is the same work as the export's.
read -r my_time my_kib < <(best_of_three bash -c 'exec "$@" > "$0"' "$work/mariadb.txt" "${client[@]}" --batch \
    -e "select * from big")
written=$(($(wc -l <"$work/fq.txt") - 1))
[ "$written" -eq "$rows" ] || { echo "compare-with-mariadb: the export wrote $written rows, not $rows" >&2; exit 1; }

printf '%-34s %12s %12s %8s\n' "export $rows rows" formquill mariadb ratio
printf '%-34s %12.2f %12.2f %8s\n' "wall time (s)" "$fq_time" "$my_time" "$(ratio "$fq_time" "$my_time")"
printf '%-34s %12s %12s %8s\n' "peak memory (MiB)" "$(mib "$fq_kib")" "$(mib "$my_kib")" "$(ratio "$fq_kib" "$my_kib")"
