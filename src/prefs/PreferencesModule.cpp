#include "prefs/PreferencesModule.h"

#include "platform/Text.h"
#include "prefs/XMLDictionary.h"

#include <optional>

namespace PreferencesModule {

DictionaryPtr Prefs::mPreferences = Dictionary::Create();
FolderItem Prefs::mPreferencesFile;
bool Prefs::mFileUnreadable = false;
std::shared_ptr<Prefs> AppPrefs;

namespace {

// A preference's value, or none while there are no preferences or it is
// unset.
std::optional<Variant> Stored(const std::string& name) {
    if (!AppPrefs)
        return std::nullopt;
    try {
        return AppPrefs->Get(name);
    } catch (const PreferenceNotFoundException&) {
        return std::nullopt;
    }
}

bool Flag(const std::string& name, bool unset) {
    std::optional<Variant> value = Stored(name);
    return value ? value->BooleanValue() : unset;
}

int64_t Number(const std::string& name, int64_t unset, int64_t low, int64_t high) {
    std::optional<Variant> value = Stored(name);
    if (!value)
        return unset;
    const int64_t n = value->Int64Value();
    return n < low || n > high ? unset : n;
}

} // namespace

bool AutoCommit() {
    return Flag("AutoCommit", true);
}

bool EnforceForeignKeys() {
    return Flag("EnforceForeignKeys", true);
}

bool AutocompleteAfterDot() {
    return Flag("AutocompleteAfterDot", true);
}

bool CheckSqlWhileTyping() {
    return Flag("CheckSQLWhileTyping", true);
}

int64_t DefaultRowLimit() {
    return Number("DefaultRowLimit", 50, 1, 1000000000);
}

std::string EditorFontName() {
    std::optional<Variant> value = Stored("EditorFontName");
    return value ? value->StringValue() : std::string();
}

int64_t EditorFontSize() {
    return Number("EditorFontSize", 0, 0, 72);
}

int64_t EditorTabWidth() {
    return Number("EditorTabWidth", 4, 1, 16);
}

bool EditorLineNumbers() {
    return Flag("EditorLineNumbers", true);
}

bool EditorSpacesForTab() {
    return Flag("EditorSpacesForTab", false);
}

std::string ColorSchemeName() {
    std::optional<Variant> value = Stored("ColorScheme");
    const std::string name = value ? value->StringValue() : std::string();
    return name == "Light" || name == "Dark" ? name : std::string("Follow the Desktop");
}

bool CheckForUpdatesAtStart() {
    return Flag("CheckForUpdatesAtStart", true);
}

std::string SqlKeywordCase() {
    std::optional<Variant> value = Stored("SQLKeywordCase");
    const std::string text = value ? value->StringValue() : std::string();
    return text == "lower" || text == "as typed" ? text : std::string("upper");
}

PreferenceNotFoundException::PreferenceNotFoundException(const std::string& name)
    : RuntimeException("Preference value '" + name + "' does not exist.") {}

void InitializePrefs() {
    AppPrefs = std::make_shared<Prefs>();
}

Prefs::Prefs() {
    mPreferences = Dictionary::Create();
    mPreferencesFile = FolderItem();
    mFileUnreadable = false;
}

Variant Prefs::Get(const std::string& name) {
    if (!mPreferences->HasKey(Variant(name)))
        throw PreferenceNotFoundException(name);
    return mPreferences->Value(Variant(name));
}

void Prefs::Set(const std::string& name, const Variant& value) {
    mPreferences->SetValue(Variant(name), value);
}

Variant Prefs::Operator_Lookup(const std::string& name) {
    return Get(name);
}

void Prefs::Operator_Lookup(const std::string& name, const Variant& value) {
    Set(name, value);
}

std::string Prefs::GetAppFolderName() {
    std::string name = ExecutableFile().Name();
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot);
    if (Text::StartsWith(name, "Debug", true))
        name = name.substr(5);
    return name;
}

bool Prefs::Load(const std::string& appName) {
    const std::string fileName = appName + ".pref";
    FolderItem folder = SpecialFolder::ApplicationData().Child(GetAppFolderName());
    if (!folder.Exists())
        folder.CreateAsFolder(0700);
    // What an earlier run left behind when it ended in the middle of a save.
    Files::RemoveStaleTemporaryFiles(folder);
    // Remembered before anything is read, so Save writes here even when the
    // file does not exist yet.
    mPreferencesFile = folder.Child(fileName);
    // A document of another kind, or something that is no regular file (a
    // pipe would block the start for good), counts as unreadable: it is
    // moved aside at the next save rather than written over.
    bool loaded = XMLDictionary::ReadFile(mPreferences, mPreferencesFile,
                                          XMLDictionary::RootRule::Dictionary);
    mFileUnreadable = !loaded && mPreferencesFile.Exists();
    return loaded;
}

bool Prefs::Save() {
    if (!mPreferencesFile.IsValid())
        return true;
    if (mFileUnreadable) {
        // A file that did not load (damaged, or written by a newer version)
        // is kept beside the new one rather than replaced by the defaults.
        // When it cannot be moved, it is not written over either.
        if (mPreferencesFile.Exists() &&
            !Files::MoveAside(mPreferencesFile, "unreadable").IsValid())
            return false;
        mFileUnreadable = false;
    }
    return XMLDictionary::WriteFile(mPreferences, mPreferencesFile, false);
}

FolderItem Prefs::PreferencesFile() {
    return mPreferencesFile;
}

} // namespace PreferencesModule
