#pragma once
// Named accessors for the data files that ship beside the program: one
// accessor per file. A picture accessor loads its file on the first call that
// finds it and keeps the picture; while the file gives no picture it asks
// again on every call. A text accessor reads its file once: whatever that
// first read gives (the empty text when it failed) is what every later call
// returns. After the first successful load no call touches the file system.
#include "platform/FolderItem.h"
#include "platform/gui/Picture.h"

#include <string>

namespace Resources {

// The folder the data files are loaded from: beside the executable, the
// folder named after the executable followed by " Resources", else the folder
// "Resources"; else the installed share folder; else the build's own
// resources folder (so the program runs from the build tree).
FolderItem ResourceFolder();
std::string ResourceFolderPath();
// Tests point the loaders at a folder of their own; an invalid reference
// goes back to the rule above.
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

// The tab strip's bitmaps.
PicturePtr closeBoxData();
PicturePtr closeBoxMask();
PicturePtr closeBoxMaskClicked();
PicturePtr closeBoxMaskOver();
PicturePtr moreTabsData();
PicturePtr moreTabsMask();
PicturePtr moreTabsMaskClicked();
PicturePtr moreTabsMaskOver();
PicturePtr leftTabMask();
PicturePtr leftTabMaskE();
PicturePtr leftTabMaskS();
PicturePtr leftTabMaskW();
PicturePtr leftTabOutline();
PicturePtr leftTabOutlineMask();
PicturePtr leftTabOutlineMaskS();
PicturePtr leftTabOutlineS();
PicturePtr rightTabMask();
PicturePtr rightTabMaskE();
PicturePtr rightTabMaskS();
PicturePtr rightTabMaskW();
PicturePtr rightTabOutline();
PicturePtr rightTabOutlineMask();
PicturePtr rightTabOutlineMaskS();
PicturePtr rightTabOutlineS();
PicturePtr tabBackground();
PicturePtr tabBackgroundS();
PicturePtr tabSeparator();
PicturePtr tabSeparatorE();
PicturePtr tabSeparatorS();
PicturePtr tabSeparatorW();
PicturePtr tabTopMostSeparator();
PicturePtr tabTopMostSeparatorE();
PicturePtr tabTopMostSeparatorS();
PicturePtr tabTopMostSeparatorW();

// Texts. The first read raises IOException when the file cannot be read;
// later calls then return the empty text.
// The settings-database schema script "Tarnwick.sql".
std::string SettingsSchemaSql();
// The sample-database script "ChinookSample.sql".
std::string SampleDatabaseSql();
// The SQL syntax definition "SQL.xmldata".
std::string SQLSyntaxDefinition();

} // namespace Resources
