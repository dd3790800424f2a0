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
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
trap 'rm -rf "$work"' EXIT

connection=$FORMQUILL_MARIADB_CONNECTION
# shellcheck source=bench/mariadb-table.sh
source "$here/mariadb-table.sh"
make_big_table big_fields "$rows"

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

read -r fq_time fq_kib < <(best_of_three "$build/formquill" generate vb-edit-form --connection "$connection" \
    --table big_fields --output "$work/Form1.frm")
grep -q 'big_fields' "$work/Form1.frm" || { echo "generate-fields: no form was written" >&2; exit 1; }

print_machine
printf '%-40s %12s\n' "generate vb-edit-form, $rows rows" formquill
printf '%-40s %12.2f\n' "wall time (s)" "$fq_time"
printf '%-40s %12s\n' "peak memory (MiB)" "$(mib "$fq_kib")"
