-- Schema of the settings database, version 1.
-- The updater splits this script at every semicolon and runs it inside its
-- own transaction, so no statement may hold a semicolon of its own and the
-- script must not begin or end a transaction.
-- Every statement may meet its object already made: a file whose tables
-- were committed while its version was not (a crash in between, or two
-- first starts at once) upgrades cleanly when the script runs again.

CREATE TABLE IF NOT EXISTS DatabaseInfo (
    ID INTEGER PRIMARY KEY,
    FullPath TEXT,
    Name TEXT,
    SaveInfo TEXT,
    LastAccessedTimestamp TEXT
);

CREATE INDEX IF NOT EXISTS DatabaseInfo_FullPath ON DatabaseInfo (FullPath);

CREATE TABLE IF NOT EXISTS Tab (
    ID INTEGER PRIMARY KEY,
    DatabaseID INTEGER,
    TabName TEXT,
    TabType TEXT,
    Selected INTEGER
);

CREATE INDEX IF NOT EXISTS Tab_DatabaseID ON Tab (DatabaseID);
