#pragma once
// The settings database's schema updater. A file at version 0 (a new one)
// gets its tables from the schema script "Tarnwick.sql" and moves to
// version 1; any other version, a newer one included, is left alone. When
// the script fails it is rolled back, reported once, and not run again;
// the connection's Connect then returns False.
#include "settingsdb/DBUpdater.h"

#include <cstdint>
#include <string>

class Updater : public Vantor::DBUpdater {
public:
    Updater();

    // Handler of the Update event.
    void Event_Update(Vantor::DBConnection& connection, int64_t version);

protected:
    // The schema script: the named resource "Tarnwick.sql". Tests substitute
    // their own.
    virtual std::string SchemaScript() const;
};
