#include "app/Resources.h"

#include "platform/Exceptions.h"

#include <optional>
#include <vector>

namespace Resources {

namespace {

FolderItem gFolderOverride;

FolderItem ResourceFile(const std::string& name)
{
    return ResourceFolder().Child(name);
}

// Reads one data file by name. Raises IOException when it cannot be read.
std::string LoadTextResource(const std::string& name)
{
    std::string text;
    if (!Files::ReadAll(ResourceFile(name), text))
        throw IOException("Unable to load resource '" + name + "'.");
    return text;
}

// Loads a text resource on the first call and keeps it. The flag is set
// before the read, so a failed first load keeps the empty text and only that
// first call sees the failure.
std::string KeptText(std::optional<std::string>& slot, const std::string& name)
{
    if (!slot) {
        slot.emplace();
        *slot = LoadTextResource(name);
    }
    return *slot;
}

// A picture kept once loaded; an empty slot asks the loader again.
PicturePtr KeptPicture(PicturePtr& slot, const std::string& name)
{
    if (!slot)
        slot = Picture::Open(ResourceFile(name));
    return slot;
}

// Builds one picture from a list of image files: the first that loads.
PicturePtr BuildPictureSet(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (PicturePtr p = Picture::Open(ResourceFile(name)))
            return p;
    return nullptr;
}

PicturePtr KeptPictureSet(PicturePtr& slot, const std::string& name)
{
    if (!slot)
        slot = BuildPictureSet({name});
    return slot;
}

} // namespace

FolderItem ResourceFolder()
{
    if (gFolderOverride.IsValid())
        return gFolderOverride;
    FolderItem exe = ExecutableFile();
    FolderItem beside = exe.Parent();
    std::string stem = exe.Name();
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".exe") == 0)
        stem.resize(stem.size() - 4);
    for (const FolderItem& candidate :
         {beside.Child(stem + " Resources"), beside.Child("Resources"),
          beside.Parent().Child("share").Child("orvane").Child("resources")}) {
        if (candidate.IsDirectory())
            return candidate;
    }
    return FolderItem::FromPath(ORVANE_RESOURCE_DIR);
}

std::string ResourceFolderPath()
{
    return ResourceFolder().NativePath();
}

void SetResourceFolderForTesting(const FolderItem& folder)
{
    gFolderOverride = folder;
}

#define ORV_PICTURE(name, file)                                                        \
    PicturePtr name()                                                                  \
    {                                                                                  \
        static PicturePtr sSlot;                                                       \
        return KeptPicture(sSlot, file);                                               \
    }
#define ORV_PICTURE_SET(name, file)                                                    \
    PicturePtr name()                                                                  \
    {                                                                                  \
        static PicturePtr sSlot;                                                       \
        return KeptPictureSet(sSlot, file);                                            \
    }
#define ORV_TEXT(name, file)                                                           \
    std::string name()                                                                 \
    {                                                                                  \
        static std::optional<std::string> sText;                                       \
        return KeptText(sText, file);                                                  \
    }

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

ORV_PICTURE(closeBoxData, "closeBoxData.bmp")
ORV_PICTURE(closeBoxMask, "closeBoxMask.bmp")
ORV_PICTURE(closeBoxMaskClicked, "closeBoxMaskClicked.bmp")
ORV_PICTURE(closeBoxMaskOver, "closeBoxMaskOver.bmp")
ORV_PICTURE(moreTabsData, "moreTabsData.bmp")
ORV_PICTURE(moreTabsMask, "moreTabsMask.bmp")
ORV_PICTURE(moreTabsMaskClicked, "moreTabsMaskClicked.bmp")
ORV_PICTURE(moreTabsMaskOver, "moreTabsMaskOver.bmp")
ORV_PICTURE(leftTabMask, "leftTabMask.bmp")
ORV_PICTURE(leftTabMaskE, "leftTabMaskE.bmp")
ORV_PICTURE(leftTabMaskS, "leftTabMaskS.bmp")
ORV_PICTURE(leftTabMaskW, "leftTabMaskW.bmp")
ORV_PICTURE(leftTabOutline, "leftTabOutline.bmp")
ORV_PICTURE(leftTabOutlineMask, "leftTabOutlineMask.bmp")
ORV_PICTURE(leftTabOutlineMaskS, "leftTabOutlineMaskS.bmp")
ORV_PICTURE(leftTabOutlineS, "leftTabOutlineS.bmp")
ORV_PICTURE(rightTabMask, "rightTabMask.bmp")
ORV_PICTURE(rightTabMaskE, "rightTabMaskE.bmp")
ORV_PICTURE(rightTabMaskS, "rightTabMaskS.bmp")
ORV_PICTURE(rightTabMaskW, "rightTabMaskW.bmp")
ORV_PICTURE(rightTabOutline, "rightTabOutline.bmp")
ORV_PICTURE(rightTabOutlineMask, "rightTabOutlineMask.bmp")
ORV_PICTURE(rightTabOutlineMaskS, "rightTabOutlineMaskS.bmp")
ORV_PICTURE(rightTabOutlineS, "rightTabOutlineS.bmp")
ORV_PICTURE(tabBackground, "tabBackground.bmp")
ORV_PICTURE(tabBackgroundS, "tabBackgroundS.bmp")
ORV_PICTURE(tabSeparator, "tabSeparator.bmp")
ORV_PICTURE(tabSeparatorE, "tabSeparatorE.bmp")
ORV_PICTURE(tabSeparatorS, "tabSeparatorS.bmp")
ORV_PICTURE(tabSeparatorW, "tabSeparatorW.bmp")
ORV_PICTURE(tabTopMostSeparator, "tabTopMostSeparator.bmp")
ORV_PICTURE(tabTopMostSeparatorE, "tabTopMostSeparatorE.bmp")
ORV_PICTURE(tabTopMostSeparatorS, "tabTopMostSeparatorS.bmp")
ORV_PICTURE(tabTopMostSeparatorW, "tabTopMostSeparatorW.bmp")

ORV_TEXT(SettingsSchemaSql, "Tarnwick.sql")
ORV_TEXT(SampleDatabaseSql, "ChinookSample.sql")
ORV_TEXT(SQLSyntaxDefinition, "SQL.xmldata")

#undef ORV_PICTURE
#undef ORV_PICTURE_SET
#undef ORV_TEXT

} // namespace Resources
