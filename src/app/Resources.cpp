/*
 * Defines the accessors of Resources.h as thin calls into the NamedResources loaders; no picture,
 * text or folder is held here. Four macros turn a function name and a file name into a whole
 * function, and the lists below apply them file by file. The tab skins come from the shared list
 * that also declares them in the header, so declarations and definitions stay in step. The macros
 * are undefined at the end and do not outlast the namespace.
 */
#include "app/Resources.h"

#include "platform/NamedResources.h"
#include "platform/gui/NamedPictures.h"

namespace Resources {

FolderItem ResourceFolder() {
    return NamedResources::ResourceFolder();
}

std::string ResourceFolderPath() {
    return ResourceFolder().NativePath();
}

void SetResourceFolderForTesting(const FolderItem& folder) {
    NamedResources::SetResourceFolderForTesting(folder);
}

// Expands to a complete function definition, so its uses take no semicolon. The name must match a
// declaration in the header, or callers of the declared accessor fail to link.
#define ORV_PICTURE(name, file)                                                                    \
    PicturePtr name() {                                                                            \
        return NamedResources::LoadPicture(file);                                                  \
    }
#define ORV_PICTURE_SET(name, file)                                                                \
    PicturePtr name() {                                                                            \
        return NamedResources::LoadPictureSet({file});                                             \
    }
#define ORV_TEXT(name, file)                                                                       \
    std::string name() {                                                                           \
        return NamedResources::LoadText(file);                                                     \
    }
// The skin's name is both the function and the file's base name: an entry abc would give abc()
// loading "abc.bmp". Renaming a list entry therefore means renaming its bitmap too.
#define ORV_SKIN(name) ORV_PICTURE(name, #name ".bmp")

ORV_PICTURE(table, "table.png")
ORV_PICTURE(table_multiple, "table_multiple.png")
ORV_PICTURE(database, "database.png")
ORV_PICTURE(cog1, "cog1.png")
ORV_PICTURE(database_refresh, "database_refresh.png")
ORV_PICTURE(table_add, "table_add.png")
ORV_PICTURE(table_go, "table_go.png")
ORV_PICTURE(cog, "cog.png")
ORV_PICTURE(cog_go, "cog_go.png")
ORV_PICTURE(database_add, "database_add.png")
ORV_PICTURE(database_delete, "database_delete.png")
ORV_PICTURE(help, "help.png")
ORV_PICTURE(arrow_left, "arrow_left.png")
ORV_PICTURE(arrow_right, "arrow_right.png")
ORV_PICTURE(house, "house.png")
ORV_PICTURE(information, "information.png")
ORV_PICTURE(wrench, "wrench.png")
ORV_PICTURE(database_add_128, "database_add_128.png")
ORV_PICTURE(database_info_128, "database_info_128.png")
ORV_PICTURE(data_transport_128, "data_transport_128.png")
ORV_PICTURE(kservices64, "kservices64.png")
ORV_PICTURE(bullet_key, "bullet_key.png")
ORV_PICTURE(tick, "tick.png")

ORV_PICTURE_SET(blockStartMarker, "blockStartMarker.png")
ORV_PICTURE_SET(blockEndMarker, "blockEndMarker.png")
ORV_PICTURE_SET(blockFoldedMarker, "blockFoldedMarker.png")
ORV_PICTURE_SET(blockFoldedTrailMarker, "blockFoldedTrailMarker.png")
ORV_PICTURE_SET(bookmarksimg, "bookmarksimg.png")

ORV_TAB_SKINS(ORV_SKIN)

ORV_TEXT(SettingsSchemaSql, "Tarnwick.sql")
ORV_TEXT(SampleDatabaseSql, "ChinookSample.sql")
ORV_TEXT(SQLSyntaxDefinition, "SQL.xmldata")

#undef ORV_PICTURE
#undef ORV_PICTURE_SET
#undef ORV_TEXT
#undef ORV_SKIN

} // namespace Resources
