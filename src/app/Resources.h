#pragma once
// Named accessors for the data files that ship beside the program: one
// accessor per file, over the platform's named-resource loaders. A picture
// accessor loads its file on the first call that finds it and keeps the
// picture; while the file gives no picture it asks again on every call. A
// text accessor reads its file once: whatever that first read gives (the
// empty text when it failed) is what every later call returns. After the
// first successful load no call touches the file system.
#include "platform/FolderItem.h"
#include "platform/gui/Picture.h"
#include "widgets/TabSkinNames.h"

#include <string>

namespace Resources {

// The folder the data files are loaded from (NamedResources::ResourceFolder).
FolderItem ResourceFolder();
std::string ResourceFolderPath();
// Tests point the loaders at a folder of their own (and forget what was
// kept); an invalid reference goes back to the folder rule.
void SetResourceFolderForTesting(const FolderItem& folder);

// Pictures.
PicturePtr table();
PicturePtr table_multiple();
PicturePtr database();
PicturePtr cog1();
PicturePtr database_refresh();
PicturePtr table_add();
PicturePtr table_go();
PicturePtr cog();
PicturePtr cog_go();
PicturePtr database_add();
PicturePtr database_delete();
PicturePtr help();
PicturePtr arrow_left();
PicturePtr arrow_right();
PicturePtr house();
PicturePtr information();
PicturePtr wrench();
PicturePtr database_add_128();
PicturePtr database_info_128();
PicturePtr data_transport_128();
PicturePtr kservices64();
PicturePtr bullet_key();
PicturePtr tick();

// Picture sets: each is built from the list of its one file.
PicturePtr blockStartMarker();
PicturePtr blockEndMarker();
PicturePtr blockFoldedMarker();
PicturePtr blockFoldedTrailMarker();
PicturePtr bookmarksimg();

// The tab strip's bitmaps, one per name of the strip's skin list.
#define ORV_RESOURCE_SKIN(name) PicturePtr name();
ORV_TAB_SKINS(ORV_RESOURCE_SKIN)
#undef ORV_RESOURCE_SKIN

// Texts. The first read raises IOException when the file cannot be read;
// later calls then return the empty text.
// The settings-database schema script "Tarnwick.sql".
std::string SettingsSchemaSql();
// The sample-database script "ChinookSample.sql".
std::string SampleDatabaseSql();
// The SQL syntax definition "SQL.xmldata".
std::string SQLSyntaxDefinition();

} // namespace Resources
