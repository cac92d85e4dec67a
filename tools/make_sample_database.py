#!/usr/bin/env python3
"""Writes resources/ChinookSample.sql, the script of the sample database.

A music store: artists, albums, tracks with their media types and genres,
playlists, employees, customers, invoices and invoice lines, with indexes on
the foreign keys and two views. Every name and value is made up here from a
fixed seed by a small generator of our own, so the output is the same on
every run and every Python version.

Each statement ends in ";" directly followed by a line feed: the program
cuts the script into statements there.

Run: python3 tools/make_sample_database.py [output file]
"""
import os
import sys


class Rng:
    """A 64-bit linear congruential generator (Knuth's MMIX constants)."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return self.state >> 33

    def below(self, n):
        return self.next() % n

    def between(self, lo, hi):
        return lo + self.below(hi - lo + 1)

    def pick(self, items):
        return items[self.below(len(items))]

    def chance(self, percent):
        return self.below(100) < percent


R = Rng(20240607)

ONSETS = ["b", "br", "c", "ch", "d", "dr", "f", "g", "gr", "h", "j", "k", "l", "m", "n", "p",
          "pr", "r", "s", "sh", "st", "t", "tr", "v", "w", "z", "th", "cl", "fl", "sl"]
VOWELS = ["a", "e", "i", "o", "u", "ai", "ea", "io", "ou", "ee", "y"]
CODAS = ["", "", "", "n", "r", "l", "s", "th", "m", "nd", "rk", "x", "ck", "st"]


def word(syllables=None):
    n = syllables or R.between(1, 3)
    w = "".join(R.pick(ONSETS) + R.pick(VOWELS) + R.pick(CODAS) for _ in range(n))
    return w.capitalize()


def phrase(lo, hi):
    return " ".join(word() for _ in range(R.between(lo, hi)))


ARTIST_FORMS = ["{a} {b}", "The {a}s", "{a} & The {b}s", "{a} {b} Trio", "DJ {a}", "{a}",
                "{a} {b} Orchestra", "Los {a}s", "{a} Quartet"]
GENRES = ["Rock", "Jazz", "Metal", "Alternative & Punk", "Blues", "Latin", "Reggae", "Pop",
          "Soundtrack", "Classical", "Electronica", "Hip Hop", "Folk", "World", "Easy Listening",
          "Drama", "Comedy", "Ambient", "Soul", "Country"]
MEDIA_TYPES = ["MPEG audio file", "Protected AAC audio file", "Protected MPEG-4 video file",
               "Purchased AAC audio file", "AAC audio file"]
PLAYLISTS = ["Music", "Movies", "TV Shows", "Audiobooks", "90s Music", "Music Videos",
             "Classical", "Grunge", "Brazilian Music", "On The Road", "Heavy Metal Classic",
             "Quiet Evenings", "Workout", "Party Mix", "Sunday Morning"]
COUNTRIES = [("Norland", ["Vesk", "Tarrow", "Holm"]), ("Estavia", ["Corra", "Lindel"]),
             ("Marivel", ["Port Sarn", "Aldo", "Quenby"]), ("Oskar Isles", ["Bay Town"]),
             ("Valdoria", ["Ferro", "Mont Ide", "Kessel"]), ("Ruthenia", ["Ostrov", "Belka"]),
             ("Calder", ["Westmere", "Hollin", "Pike Cross", "Amber"])]
STREETS = ["Street", "Road", "Avenue", "Lane", "Way", "Square", "Place"]
TITLES = ["General Manager", "Sales Manager", "IT Manager", "Sales Support Agent", "IT Staff"]


def q(value):
    if value is None:
        return "NULL"
    if isinstance(value, (int, float)):
        return repr(value) if isinstance(value, float) else str(value)
    return "'" + str(value).replace("'", "''") + "'"


def insert(out, table, columns, values):
    out.append("INSERT INTO [%s] (%s) VALUES (%s);\n"
               % (table, ", ".join("[%s]" % c for c in columns), ", ".join(q(v) for v in values)))


def date(year, month, day):
    return "%04d-%02d-%02d 00:00:00" % (year, month, day)


def address():
    return "%d %s %s" % (R.between(1, 9999), word(2), R.pick(STREETS))


def phone():
    return "+%d %d %03d %04d" % (R.between(1, 99), R.between(10, 99), R.below(1000), R.below(10000))


def person():
    return word(2), word(2)


def email(first, last, domain):
    return (first + "." + last).lower() + "@" + domain


SCHEMA = """CREATE TABLE [Artist]
(
    [ArtistId] INTEGER PRIMARY KEY NOT NULL,
    [Name] NVARCHAR(120)
);
CREATE TABLE [Album]
(
    [AlbumId] INTEGER PRIMARY KEY NOT NULL,
    [Title] NVARCHAR(160) NOT NULL,
    [ArtistId] INTEGER NOT NULL,
    FOREIGN KEY ([ArtistId]) REFERENCES [Artist] ([ArtistId])
);
CREATE TABLE [Genre]
(
    [GenreId] INTEGER PRIMARY KEY NOT NULL,
    [Name] NVARCHAR(120)
);
CREATE TABLE [MediaType]
(
    [MediaTypeId] INTEGER PRIMARY KEY NOT NULL,
    [Name] NVARCHAR(120)
);
CREATE TABLE [Track]
(
    [TrackId] INTEGER PRIMARY KEY NOT NULL,
    [Name] NVARCHAR(200) NOT NULL,
    [AlbumId] INTEGER,
    [MediaTypeId] INTEGER NOT NULL,
    [GenreId] INTEGER,
    [Composer] NVARCHAR(220),
    [Milliseconds] INTEGER NOT NULL,
    [Bytes] INTEGER,
    [UnitPrice] NUMERIC(10,2) NOT NULL,
    FOREIGN KEY ([AlbumId]) REFERENCES [Album] ([AlbumId]),
    FOREIGN KEY ([GenreId]) REFERENCES [Genre] ([GenreId]),
    FOREIGN KEY ([MediaTypeId]) REFERENCES [MediaType] ([MediaTypeId])
);
CREATE TABLE [Playlist]
(
    [PlaylistId] INTEGER PRIMARY KEY NOT NULL,
    [Name] NVARCHAR(120)
);
CREATE TABLE [PlaylistTrack]
(
    [PlaylistId] INTEGER NOT NULL,
    [TrackId] INTEGER NOT NULL,
    CONSTRAINT [PK_PlaylistTrack] PRIMARY KEY ([PlaylistId], [TrackId]),
    FOREIGN KEY ([PlaylistId]) REFERENCES [Playlist] ([PlaylistId]),
    FOREIGN KEY ([TrackId]) REFERENCES [Track] ([TrackId])
);
CREATE TABLE [Employee]
(
    [EmployeeId] INTEGER PRIMARY KEY NOT NULL,
    [LastName] NVARCHAR(20) NOT NULL,
    [FirstName] NVARCHAR(20) NOT NULL,
    [Title] NVARCHAR(30),
    [ReportsTo] INTEGER,
    [BirthDate] DATETIME,
    [HireDate] DATETIME,
    [Address] NVARCHAR(70),
    [City] NVARCHAR(40),
    [State] NVARCHAR(40),
    [Country] NVARCHAR(40),
    [PostalCode] NVARCHAR(10),
    [Phone] NVARCHAR(24),
    [Fax] NVARCHAR(24),
    [Email] NVARCHAR(60),
    FOREIGN KEY ([ReportsTo]) REFERENCES [Employee] ([EmployeeId])
);
CREATE TABLE [Customer]
(
    [CustomerId] INTEGER PRIMARY KEY NOT NULL,
    [FirstName] NVARCHAR(40) NOT NULL,
    [LastName] NVARCHAR(20) NOT NULL,
    [Company] NVARCHAR(80),
    [Address] NVARCHAR(70),
    [City] NVARCHAR(40),
    [State] NVARCHAR(40),
    [Country] NVARCHAR(40),
    [PostalCode] NVARCHAR(10),
    [Phone] NVARCHAR(24),
    [Fax] NVARCHAR(24),
    [Email] NVARCHAR(60) NOT NULL,
    [SupportRepId] INTEGER,
    FOREIGN KEY ([SupportRepId]) REFERENCES [Employee] ([EmployeeId])
);
CREATE TABLE [Invoice]
(
    [InvoiceId] INTEGER PRIMARY KEY NOT NULL,
    [CustomerId] INTEGER NOT NULL,
    [InvoiceDate] DATETIME NOT NULL,
    [BillingAddress] NVARCHAR(70),
    [BillingCity] NVARCHAR(40),
    [BillingState] NVARCHAR(40),
    [BillingCountry] NVARCHAR(40),
    [BillingPostalCode] NVARCHAR(10),
    [Total] NUMERIC(10,2) NOT NULL,
    FOREIGN KEY ([CustomerId]) REFERENCES [Customer] ([CustomerId])
);
CREATE TABLE [InvoiceLine]
(
    [InvoiceLineId] INTEGER PRIMARY KEY NOT NULL,
    [InvoiceId] INTEGER NOT NULL,
    [TrackId] INTEGER NOT NULL,
    [UnitPrice] NUMERIC(10,2) NOT NULL,
    [Quantity] INTEGER NOT NULL,
    FOREIGN KEY ([InvoiceId]) REFERENCES [Invoice] ([InvoiceId]),
    FOREIGN KEY ([TrackId]) REFERENCES [Track] ([TrackId])
);
"""

INDEXES = [("IFK_AlbumArtistId", "Album", "ArtistId"),
           ("IFK_TrackAlbumId", "Track", "AlbumId"),
           ("IFK_TrackGenreId", "Track", "GenreId"),
           ("IFK_TrackMediaTypeId", "Track", "MediaTypeId"),
           ("IFK_PlaylistTrackTrackId", "PlaylistTrack", "TrackId"),
           ("IFK_EmployeeReportsTo", "Employee", "ReportsTo"),
           ("IFK_CustomerSupportRepId", "Customer", "SupportRepId"),
           ("IFK_InvoiceCustomerId", "Invoice", "CustomerId"),
           ("IFK_InvoiceLineInvoiceId", "InvoiceLine", "InvoiceId"),
           ("IFK_InvoiceLineTrackId", "InvoiceLine", "TrackId")]

VIEWS = """CREATE VIEW [AlbumTracks] AS
SELECT [Album].[Title] AS [Album], [Artist].[Name] AS [Artist], COUNT([Track].[TrackId]) AS [Tracks]
FROM [Album]
JOIN [Artist] ON [Artist].[ArtistId] = [Album].[ArtistId]
LEFT JOIN [Track] ON [Track].[AlbumId] = [Album].[AlbumId]
GROUP BY [Album].[AlbumId];
CREATE VIEW [SalesByCountry] AS
SELECT [BillingCountry] AS [Country], COUNT(*) AS [Invoices], ROUND(SUM([Total]), 2) AS [Sales]
FROM [Invoice]
GROUP BY [BillingCountry];
"""


def build():
    out = [SCHEMA]
    for name, table, column in INDEXES:
        out.append("CREATE INDEX [%s] ON [%s] ([%s]);\n" % (name, table, column))

    for i, name in enumerate(GENRES, 1):
        insert(out, "Genre", ["GenreId", "Name"], [i, name])
    for i, name in enumerate(MEDIA_TYPES, 1):
        insert(out, "MediaType", ["MediaTypeId", "Name"], [i, name])

    artists = 160
    for i in range(1, artists + 1):
        form = R.pick(ARTIST_FORMS)
        insert(out, "Artist", ["ArtistId", "Name"], [i, form.format(a=word(), b=word())])

    albums = 320
    for i in range(1, albums + 1):
        insert(out, "Album", ["AlbumId", "Title", "ArtistId"], [i, phrase(1, 4), R.between(1, artists)])

    tracks = 0
    for album in range(1, albums + 1):
        genre = R.between(1, len(GENRES))
        media = 1 if R.chance(80) else R.between(2, len(MEDIA_TYPES))
        for _ in range(R.between(4, 14)):
            tracks += 1
            ms = R.between(95000, 480000)
            composer = None if R.chance(25) else ", ".join(" ".join(person())
                                                          for _ in range(R.between(1, 3)))
            price = 0.99 if media != 3 else 1.99
            insert(out, "Track",
                   ["TrackId", "Name", "AlbumId", "MediaTypeId", "GenreId", "Composer",
                    "Milliseconds", "Bytes", "UnitPrice"],
                   [tracks, phrase(1, 5), album, media, genre, composer, ms,
                    ms * R.between(28, 40), price])

    for i, name in enumerate(PLAYLISTS, 1):
        insert(out, "Playlist", ["PlaylistId", "Name"], [i, name])
    for playlist in range(1, len(PLAYLISTS) + 1):
        chosen = set()
        for _ in range(R.between(20, 260)):
            chosen.add(R.between(1, tracks))
        for track in sorted(chosen):
            insert(out, "PlaylistTrack", ["PlaylistId", "TrackId"], [playlist, track])

    employees = []
    for i in range(1, 9):
        first, last = person()
        country, cities = R.pick(COUNTRIES)
        title = TITLES[0] if i == 1 else (TITLES[1] if i == 2 else (
            TITLES[2] if i == 6 else (TITLES[3] if i < 6 else TITLES[4])))
        reports = None if i == 1 else (1 if i in (2, 6) else (2 if i < 6 else 6))
        insert(out, "Employee",
               ["EmployeeId", "LastName", "FirstName", "Title", "ReportsTo", "BirthDate",
                "HireDate", "Address", "City", "State", "Country", "PostalCode", "Phone", "Fax",
                "Email"],
               [i, last, first, title, reports,
                date(R.between(1950, 1980), R.between(1, 12), R.between(1, 28)),
                date(R.between(2000, 2005), R.between(1, 12), R.between(1, 28)),
                address(), R.pick(cities), None, country, "%05d" % R.below(100000), phone(),
                phone(), email(first, last, "musicstore.example")])
        if title == TITLES[3]:
            employees.append(i)

    customers = 64
    homes = {}
    for i in range(1, customers + 1):
        first, last = person()
        country, cities = R.pick(COUNTRIES)
        city = R.pick(cities)
        street = address()
        postal = "%05d" % R.below(100000)
        homes[i] = (street, city, country, postal)
        company = None if R.chance(70) else word(2) + " " + R.pick(["Ltd", "Inc.", "Group", "GmbH"])
        insert(out, "Customer",
               ["CustomerId", "FirstName", "LastName", "Company", "Address", "City", "State",
                "Country", "PostalCode", "Phone", "Fax", "Email", "SupportRepId"],
               [i, first, last, company, street, city, None, country, postal, phone(),
                None if R.chance(60) else phone(), email(first, last, word(2).lower() + ".example"),
                R.pick(employees)])

    line = 0
    invoices = 420
    for i in range(1, invoices + 1):
        customer = R.between(1, customers)
        street, city, country, postal = homes[customer]
        items = []
        for _ in range(R.between(1, 9)):
            items.append((R.between(1, tracks), 1))
        total = round(sum(0.99 for _ in items), 2)
        insert(out, "Invoice",
               ["InvoiceId", "CustomerId", "InvoiceDate", "BillingAddress", "BillingCity",
                "BillingState", "BillingCountry", "BillingPostalCode", "Total"],
               [i, customer, date(2009 + (i * 5) // invoices, R.between(1, 12), R.between(1, 28)),
                street, city, None, country, postal, total])
        for track, quantity in items:
            line += 1
            insert(out, "InvoiceLine",
                   ["InvoiceLineId", "InvoiceId", "TrackId", "UnitPrice", "Quantity"],
                   [line, i, track, 0.99, quantity])

    out.append(VIEWS)
    return "".join(out)


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "ChinookSample.sql")
    text = build()
    with open(target, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print("wrote", target, text.count(";\n"), "statements")
