#!/usr/bin/env python3
# Makes a database of many empty tables and of views over them, for the open
# benchmark (ORVANE_BENCH_OPEN_FILE):
#   make_big_schema.py FILE TABLES VIEWS [--shared-root]
# Each CREATE TABLE makes the engine scan the whole schema, so 100,000 tables
# take the best part of an hour to make. With --shared-root the schema's
# records are written directly (writable_schema), every table naming one
# empty root page: the file is made in seconds and its schema reads as the
# other's does, but its integrity check fails (the pages are shared), so it
# serves for opening it only.
import os
import sqlite3
import sys

path, tables, views = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
shared = "--shared-root" in sys.argv[4:]
columns = "(id INTEGER PRIMARY KEY, name TEXT, value REAL)"
if os.path.exists(path):
    os.remove(path)
db = sqlite3.connect(path, isolation_level=None)
if shared:
    db.execute(f"CREATE TABLE table_0 {columns}")
    (root,) = db.execute("SELECT rootpage FROM sqlite_master").fetchone()
    db.execute("PRAGMA writable_schema = ON")
    db.execute("BEGIN")
    db.executemany(
        "INSERT INTO sqlite_master VALUES ('table', ?, ?, ?, ?)",
        ((f"table_{i}", f"table_{i}", root, f"CREATE TABLE table_{i} {columns}")
         for i in range(1, tables)))
    db.executemany(
        "INSERT INTO sqlite_master VALUES ('view', ?, ?, 0, ?)",
        ((f"view_{i}", f"view_{i}", f"CREATE VIEW view_{i} AS SELECT * FROM table_{i}")
         for i in range(views)))
    db.execute("COMMIT")
else:
    db.execute("BEGIN")
    for i in range(tables):
        db.execute(f"CREATE TABLE table_{i} {columns}")
    for i in range(views):
        db.execute(f"CREATE VIEW view_{i} AS SELECT * FROM table_{i}")
    db.execute("COMMIT")
db.close()
