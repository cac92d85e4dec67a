#!/usr/bin/env python3
# Makes a database of many empty tables and views over them, for the open
# benchmark (ORVANE_BENCH_OPEN_FILE): make_big_schema.py FILE TABLES VIEWS.
import os
import sqlite3
import sys

path, tables, views = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
if os.path.exists(path):
    os.remove(path)
db = sqlite3.connect(path, isolation_level=None)
db.execute("BEGIN")
for i in range(tables):
    db.execute(f"CREATE TABLE table_{i} (id INTEGER PRIMARY KEY, name TEXT, value REAL)")
for i in range(views):
    db.execute(f"CREATE VIEW view_{i} AS SELECT * FROM table_{i}")
db.execute("COMMIT")
db.close()
