/*
 * Ties the base updater's Update event to a handler that runs the schema script for a version 0
 * file and returns at once for any other version.
 */
#include "settingsdb/Updater.h"

#include "platform/NamedResources.h"

Updater::Updater() {
    Update = [this](Vantor::DBUpdater&, Vantor::DBConnection& connection, int64_t version) {
        Event_Update(connection, version);
    };
}

std::string Updater::SchemaScript() const {
    return NamedResources::LoadText("Tarnwick.sql");
}

void Updater::Event_Update(Vantor::DBConnection&, int64_t version) {
    if (version != 0)
        return;
    if (!ProcessUpdate(SchemaScript(), 1))
        return; // reported once by ProcessUpdate; the connect fails
    UpdateDatabase();
}
