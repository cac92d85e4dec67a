#include "app/Resources.h"

#include "platform/Exceptions.h"
#include "platform/FolderItem.h"

#include <optional>

namespace Resources {

namespace {

// Reads one data file by name. Raises IOException when it cannot be read.
std::string LoadTextResource(const std::string& name)
{
    FolderItem file = FolderItem::FromPath(ResourceFolderPath()).Child(name);
    std::string text;
    if (!Files::ReadAll(file, text))
        throw IOException("Unable to load resource '" + name + "'.");
    return text;
}

// Loads a text resource on the first call and keeps it. A failed first load
// keeps the empty text, so only that first call sees the failure.
const std::string& KeptText(std::optional<std::string>& slot, const std::string& name)
{
    if (!slot) {
        slot.emplace();
        *slot = LoadTextResource(name);
    }
    return *slot;
}

} // namespace

std::string ResourceFolderPath()
{
    return ORVANE_RESOURCE_DIR;
}

const std::string& SettingsSchemaSql()
{
    static std::optional<std::string> sText;
    return KeptText(sText, "Tarnwick.sql");
}

} // namespace Resources
