#!/usr/bin/env bash
# Side by side with the mariadb client on the same MariaDB table: export
# ROWS (default 1,000,000) rows of 6 columns to tab-separated text, natively
# (Provider=MariaDB) and through ODBC (formquill export), and through
# `mariadb --batch --quick` (row by row) and `mariadb --batch` (the result
# read whole first). Prints the best wall time and peak memory of three runs
# of each, each export beside --quick.
# Usage: bench/compare-with-mariadb.sh [build-dir] [rows]
# Uses the server FORMQUILL_MARIADB_CONNECTION names (and the socket in
# FORMQUILL_MARIADB_SOCKET, and the native string in
# FORMQUILL_MARIADB_NATIVE_CONNECTION); without one, starts its own under
# scripts/with-mariadb.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
if [ -z "${FORMQUILL_MARIADB_CONNECTION:-}" ]; then
    exec bash "$here/../scripts/with-mariadb" bash "$(readlink -f "$0")" "$@"
fi
build=$(realpath "${1:-$here/../build}")
rows=${2:-1000000}
work=$(mktemp -d)
# shellcheck source=bench/machine.sh
source "$(dirname "$(readlink -f "$0")")/machine.sh"
print_machine
trap 'rm -rf "$work"' EXIT

connection=$FORMQUILL_MARIADB_CONNECTION
# shellcheck source=bench/mariadb-table.sh
source "$here/mariadb-table.sh"
make_big_table big "$rows"

# shellcheck source=bench/measure.sh
source "$here/measure.sh"

read -r native_time native_kib < <(best_of_three "$build/formquill" export \
    --connection "$FORMQUILL_MARIADB_NATIVE_CONNECTION" --table big --output "$work/native.txt")
read -r fq_time fq_kib < <(best_of_three "$build/formquill" export --connection "$connection" --table big \
    --output "$work/fq.txt")
# The client writes to standard output; the file is the same work as the export's.
read -r quick_time quick_kib < <(best_of_three bash -c 'exec "$@" > "$0"' "$work/quick.txt" "${client[@]}" --batch \
    --quick -e "select * from big")
read -r my_time my_kib < <(best_of_three bash -c 'exec "$@" > "$0"' "$work/mariadb.txt" "${client[@]}" --batch \
    -e "select * from big")
for file in native fq; do
    written=$(($(wc -l <"$work/$file.txt") - 1))
    [ "$written" -eq "$rows" ] || { echo "compare-with-mariadb: the $file export wrote $written rows, not $rows" >&2; exit 1; }
done
cmp -s "$work/native.txt" "$work/fq.txt" || echo "compare-with-mariadb: the native and ODBC exports differ" >&2

print_machine
printf '%-34s %12s %12s %8s\n' "export $rows rows" formquill "--quick" ratio
printf '%-34s %12.2f %12.2f %8s\n' "native: wall time (s)" "$native_time" "$quick_time" "$(ratio "$native_time" "$quick_time")"
printf '%-34s %12s %12s %8s\n' "native: peak memory (MiB)" "$(mib "$native_kib")" "$(mib "$quick_kib")" \
    "$(ratio "$native_kib" "$quick_kib")"
printf '%-34s %12.2f %12.2f %8s\n' "ODBC: wall time (s)" "$fq_time" "$quick_time" "$(ratio "$fq_time" "$quick_time")"
printf '%-34s %12s %12s %8s\n' "ODBC: peak memory (MiB)" "$(mib "$fq_kib")" "$(mib "$quick_kib")" \
    "$(ratio "$fq_kib" "$quick_kib")"
printf '%-34s %12.2f %12s\n' "mariadb --batch: wall time (s)" "$my_time" ""
printf '%-34s %12s %12s\n' "mariadb --batch: peak memory (MiB)" "$(mib "$my_kib")" ""
