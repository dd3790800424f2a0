"""The CSV export read back by real CSV readers: Python's csv module and the
sqlite3 shell's .import. Every value must come back as the database holds it.

Usage: csv_round_trip.py FORMQUILL WORKDIR
"""

import csv
import math
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile

formquill = sys.argv[1]
# Removed when the script ends.
work_folder = tempfile.TemporaryDirectory(dir=sys.argv[2] if len(sys.argv) > 2 else None)
work = work_folder.name
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# label: what the row holds; value: stored as is (the column has no declared type).
ROWS = [
    ("tab", "a\tb"),
    ("comma", "a, b"),
    ("quote", 'say "hi"'),
    ("only quotes", '""'),
    ("cr", "a\rb"),
    ("lf", "a\nb"),
    ("crlf", "a\r\nb"),
    ("line break alone", "\n"),
    ("nul", "a\x00b"),
    ("empty text", ""),
    ("null", None),
    ("unicode", "Øystein Ørsted ☃ 𝄞 é"),
    ("long text", "x" * 100000 + ',"\r\n' + "y" * 1000),
    ("spaces", "  both ends  "),
    ("digits as text", "007"),
    ("sum of tenths", 0.1 + 0.2),
    ("cents of trillions", 12345678901234.56),
    ("smallest normal", 2.2250738585072014e-308),
    ("smallest subnormal", 5e-324),
    ("largest double", 1.7976931348623157e308),
    ("huge", 1e300),
    ("negative zero", -0.0),
    ("tenth", 0.1),
    ("whole real", 5.0),
    ("small negative", -1.5e-10),
    ("smallest integer", -9223372036854775808),
    ("largest integer", 9223372036854775807),
    ("blob", b"\x00\x01\xff,\""),
    ("empty blob", b""),
]

database = os.path.join(work, "values.db")
with sqlite3.connect(database) as db:
    db.execute('create table t (id integer, label text, "odd, ""name""" )')
    db.executemany("insert into t values (?, ?, ?)", [(i, label, value) for i, (label, value) in enumerate(ROWS)])
    db.execute("create table big (id integer, v text)")
    db.execute("with recursive n(i) as (select 1 union all select i + 1 from n where i < 300000)"
               " insert into big select i, 'row ' || i from n")
connection = "Provider=SQLite;Data Source=" + database


def export(*arguments, **popen):
    return subprocess.run([formquill, "export", "--connection", connection, *arguments],
                          capture_output=True, **popen)


def expected_text(value):
    if value is None:
        return ""
    if isinstance(value, bytes):
        return value.hex().upper()
    return str(value)


def same(field, value):
    if isinstance(value, float):
        try:
            back = float(field)
        except ValueError:
            return False
        return back == value and math.copysign(1, back) == math.copysign(1, value)
    return field == expected_text(value)


def compare(reader_name, records, skip=()):
    check(records[0] == ["id", "label", 'odd, "name"'], f"{reader_name}: header {records[0]!r}")
    check(len(records) == len(ROWS) + 1, f"{reader_name}: {len(records)} records")
    for i, (label, value) in enumerate(ROWS):
        if label in skip or i + 1 >= len(records):
            continue
        record = records[i + 1]
        check(record[:2] == [str(i), label], f"{reader_name}, {label}: {record[:2]!r}")
        check(len(record) == 3 and same(record[2], value),
              f"{reader_name}, {label}: {record[2:]!r} for {value!r}"[:300])


csv_path = os.path.join(work, "values.csv")
result = export("--table", "t", "--format", "csv", "--output", csv_path)
check(result.returncode == 0, f"export: exit {result.returncode}, {result.stderr!r}")
raw = open(csv_path, "rb").read()

with open(csv_path, newline="", encoding="utf-8") as f:
    compare("python csv", list(csv.reader(f)))

# An empty text or blob is "", a null nothing at all; the lines end in CR LF.
check(b'\r\n9,empty text,""\r\n10,null,\r\n' in raw, "empty text and null")
check(raw.endswith(b'\r\n28,empty blob,""\r\n'), "empty blob")
check(raw.startswith(b'id,label,"odd, ""name"""\r\n'), "header bytes")

# The shell's reader keeps text only up to a NUL (C strings); all else must match.
imported = os.path.join(work, "imported.db")
result = subprocess.run(["sqlite3", imported, f".import --csv {csv_path} t"], capture_output=True)
check(result.returncode == 0 and not result.stderr, f"sqlite3 .import: {result.stderr!r}")
with sqlite3.connect(imported) as db:
    records = [list(db.execute('select * from pragma_table_info("t")').fetchall())]
    records = [[column[1] for column in records[0]]]
    records += [list(r) for r in db.execute("select * from t order by rowid")]
compare("sqlite3 .import", records, skip={"nul"})

# Standard output: the same bytes as the file, in either format, and the
# message on standard error.
for format_name in ("csv", "text"):
    file_path = os.path.join(work, "values." + format_name)
    by_file = export("--table", "t", "--format", format_name, "--output", file_path)
    by_stdout = export("--table", "t", "--format", format_name, "--output", "-")
    check(by_file.returncode == 0 and by_stdout.returncode == 0, f"{format_name}: exits")
    check(by_stdout.stdout == open(file_path, "rb").read(), f"{format_name}: standard output differs from the file")
    check(by_stdout.stderr == b"Exported to standard output\n", f"{format_name}: {by_stdout.stderr!r}")
    check(by_file.stdout == ("Exported as " + file_path + "\n").encode(), f"{format_name}: {by_file.stdout!r}")

# The text format is the default and as it was: tabs kept, line breaks removed.
by_default = export("--source", "select label, \"odd, \"\"name\"\"\" from t where label in ('tab', 'crlf')",
                    "--output", "-")
check(by_default.stdout == b'label\todd, "name"\r\ntab\ta\tb\r\ncrlf\tab\r\n', f"text: {by_default.stdout!r}")

# A failed export to standard output exits 1 with the database's message.
failing = export("--source", "select case when id > 3 then abs(-9223372036854775807 - 1) else id end as id from t",
                 "--format", "csv", "--output", "-")
check(failing.returncode == 1, f"failed export: exit {failing.returncode}")
check(b"integer overflow" in failing.stderr, f"failed export: {failing.stderr!r}")

# A reader that goes away is a failed write, said and exit 1.
reader = subprocess.Popen([formquill, "export", "--connection", connection, "--table", "big", "--format", "csv",
                           "--output", "-"], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
reader.stdout.read(100)
reader.stdout.close()
stderr = reader.stderr.read()
check(reader.wait() == 1, f"closed reader: exit {reader.returncode}")
check(b"Cannot write standard output: " in stderr, f"closed reader: {stderr!r}")

# A stopped export to standard output ends as a stopped export to a file does: by the signal.
stopped = subprocess.Popen([formquill, "export", "--connection", connection, "--table", "big", "--output", "-"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
stopped.stdout.read(100)
stopped.send_signal(signal.SIGTERM)
stopped.stdout.read()
stderr = stopped.stderr.read()
check(stopped.wait() == -signal.SIGTERM, f"stopped: exit {stopped.returncode}, not ended by SIGTERM")
check(stderr.endswith(b"Stopped\n"), f"stopped: {stderr!r}")

for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
