-- Schema of the settings database, version 1.
-- The updater splits this script at every semicolon and runs it inside its
-- own transaction, so no statement may hold a semicolon of its own and the
-- script must not begin or end a transaction.

CREATE TABLE DatabaseInfo (
    ID INTEGER PRIMARY KEY,
    FullPath TEXT,
    Name TEXT,
    SaveInfo TEXT,
    LastAccessedTimestamp TEXT
);

CREATE INDEX DatabaseInfo_FullPath ON DatabaseInfo (FullPath);

CREATE TABLE Tab (
    ID INTEGER PRIMARY KEY,
    DatabaseID INTEGER,
    TabName TEXT,
    TabType TEXT,
    Selected INTEGER
);

CREATE INDEX Tab_DatabaseID ON Tab (DatabaseID);
