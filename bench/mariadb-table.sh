# Sourced by the MariaDB benchmarks: the mariadb client for the server
# $connection (an ODBC string) names, or for FORMQUILL_MARIADB_SOCKET, and the
# table of 6 columns they measure.

setting() { printf '%s' "$connection" | tr ';' '\n' | sed -nE "s/^$1=//Ip" | head -n 1; }
client=(mariadb --no-defaults -h "$(setting Server)" -P "$(setting Port)" -u "$(setting Uid)" "$(setting Database)")
if [ -n "${FORMQUILL_MARIADB_SOCKET:-}" ]; then
    client=(mariadb --no-defaults --socket="$FORMQUILL_MARIADB_SOCKET" -u "$(setting Uid)" "$(setting Database)")
fi

# make_big_table NAME ROWS: the table, made afresh.
make_big_table() {
    "${client[@]}" >/dev/null <<SQL
DROP TABLE IF EXISTS $1;
CREATE TABLE $1 (id integer PRIMARY KEY, name varchar(40), amount decimal(10,2),
                 ratio double, created datetime, note text);
INSERT INTO $1 SELECT seq, concat('customer ', seq), (seq % 10000) / 100.0, seq / 7.0,
  timestamp '2023-11-14 22:13:20' + interval seq second,
  CASE WHEN seq % 3 = 0 THEN NULL ELSE concat('note ', seq % 97) END
  FROM seq_1_to_$2;
ANALYZE TABLE $1;
SQL
}
