#!/usr/bin/env bash
# What generate costs on a big table, whose rows it does not read: a VB6
# edit form from a MariaDB table of ROWS (default 10,000,000) rows of 6
# columns, through ODBC. Prints the best wall time and peak memory of three
# runs.
# Usage: bench/generate-fields.sh [build-dir] [rows]
# Uses the server FORMQUILL_MARIADB_CONNECTION names (and the socket in
# FORMQUILL_MARIADB_SOCKET); without one, starts its own under
# scripts/with-mariadb.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
if [ -z "${FORMQUILL_MARIADB_CONNECTION:-}" ]; then
    exec bash "$here/../scripts/with-mariadb" bash "$(readlink -f "$0")" "$@"
fi
build=$(realpath "${1:-$here/../build}")
rows=${2:-10000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

connection=$FORMQUILL_MARIADB_CONNECTION
setting() { printf '%s' "$connection" | tr ';' '\n' | sed -nE "s/^$1=//Ip" | head -n 1; }
client=(mariadb --no-defaults -h "$(setting Server)" -P "$(setting Port)" -u "$(setting Uid)" "$(setting Database)")
if [ -n "${FORMQUILL_MARIADB_SOCKET:-}" ]; then
    client=(mariadb --no-defaults --socket="$FORMQUILL_MARIADB_SOCKET" -u "$(setting Uid)" "$(setting Database)")
fi

"${client[@]}" >/dev/null <<SQL
DROP TABLE IF EXISTS big_fields;
CREATE TABLE big_fields (id integer PRIMARY KEY, name varchar(40), amount decimal(10,2),
                         ratio double, created datetime, note text);
INSERT INTO big_fields SELECT seq, concat('customer ', seq), (seq % 10000) / 100.0, seq / 7.0,
  timestamp '2023-11-14 22:13:20' + interval seq second,
  CASE WHEN seq % 3 = 0 THEN NULL ELSE concat('note ', seq % 97) END
  FROM seq_1_to_$rows;
SQL

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

read -r fq_time fq_kib < <(best_of_three "$build/formquill" generate vb-edit-form --connection "$connection" \
    --table big_fields --output "$work/Form1.frm")
grep -q 'big_fields' "$work/Form1.frm" || { echo "generate-fields: no form was written" >&2; exit 1; }

printf '%-40s %12s\n' "generate vb-edit-form, $rows rows" formquill
printf '%-40s %12.2f\n' "wall time (s)" "$fq_time"
printf '%-40s %12s\n' "peak memory (MiB)" "$(mib "$fq_kib")"
