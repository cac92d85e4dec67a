#include "prefs/PreferencesModule.h"

#include "platform/Text.h"
#include "prefs/XMLDictionary.h"

#include <optional>

namespace PreferencesModule {

DictionaryPtr Prefs::mPreferences = Dictionary::Create();
DictionaryPtr Prefs::mKnown = Dictionary::Create();
FolderItem Prefs::mPreferencesFile;
bool Prefs::mKeepNothing = false;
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

// A copy of a value that shares no dictionary or array with it.
Variant DeepCopy(const Variant& v) {
    if (DictionaryPtr d = v.DictionaryValue()) {
        DictionaryPtr copy = Dictionary::Create();
        for (size_t i = 0; i < d->Count(); ++i)
            copy->SetValue(d->Key(i), DeepCopy(d->ValueAt(i)));
        return Variant(copy);
    }
    if (ArrayPtr a = v.ArrayValue()) {
        auto copy = std::make_shared<Array>();
        for (const Variant& e : *a)
            copy->push_back(DeepCopy(e));
        return Variant(copy);
    }
    return v;
}

DictionaryPtr CopyOf(const DictionaryPtr& d) {
    return DeepCopy(Variant(d)).DictionaryValue();
}

// The kind of element the file writes a value as.
int WrittenKind(const Variant& v) {
    switch (v.GetType()) {
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return int(Variant::Type::Int64);
    case Variant::Type::Single:
    case Variant::Type::Double:
        return int(Variant::Type::Double);
    default:
        return int(v.GetType());
    }
}

// Whether two values are the same as the file holds them: of one kind, texts
// byte for byte, containers entry by entry. (Variant's own equality ignores
// the case of texts, which would hide a change of case.)
bool Same(const Variant& a, const Variant& b) {
    if (WrittenKind(a) != WrittenKind(b))
        return false;
    if (DictionaryPtr da = a.DictionaryValue()) {
        DictionaryPtr db = b.DictionaryValue();
        if (!db || da->Count() != db->Count())
            return false;
        for (size_t i = 0; i < da->Count(); ++i)
            if (!db->HasKey(da->Key(i)) || !Same(da->ValueAt(i), db->Value(da->Key(i))))
                return false;
        return true;
    }
    if (ArrayPtr aa = a.ArrayValue()) {
        ArrayPtr ab = b.ArrayValue();
        if (!ab || aa->size() != ab->size())
            return false;
        for (size_t i = 0; i < aa->size(); ++i)
            if (!Same((*aa)[i], (*ab)[i]))
                return false;
        return true;
    }
    switch (a.GetType()) {
    case Variant::Type::String:
        return a.StringValue() == b.StringValue();
    case Variant::Type::Int32:
    case Variant::Type::Int64:
        return a.Int64Value() == b.Int64Value();
    case Variant::Type::Single:
    case Variant::Type::Double: {
        const double x = a.DoubleValue(), y = b.DoubleValue();
        return x == y || (x != x && y != y);
    }
    case Variant::Type::Data:
        return a.DataValue() == b.DataValue();
    case Variant::Type::FolderItem:
        return a.FolderItemValue().SaveInfo() == b.FolderItemValue().SaveInfo();
    default:
        return a.Equals(b);
    }
}

// Puts into `file` (what the file holds now) the changes of `mine` against
// `known` (what this process last read or wrote): an entry added or changed
// here is written, one removed here is removed; everything else stays as
// the file has it. Dictionaries changed on both sides merge entry by entry.
void MergeChanges(const DictionaryPtr& file, const DictionaryPtr& mine,
                  const DictionaryPtr& known) {
    for (size_t i = 0; i < mine->Count(); ++i) {
        const Variant& key = mine->Key(i);
        const Variant& value = mine->ValueAt(i);
        const bool wasKnown = known->HasKey(key);
        if (wasKnown && Same(known->Value(key), value))
            continue;
        DictionaryPtr here = value.DictionaryValue();
        DictionaryPtr there = file->HasKey(key) ? file->Value(key).DictionaryValue() : nullptr;
        if (here && there) {
            DictionaryPtr before = wasKnown ? known->Value(key).DictionaryValue() : DictionaryPtr();
            MergeChanges(there, here, before ? before : Dictionary::Create());
            continue;
        }
        file->SetValue(key, DeepCopy(value));
    }
    for (size_t i = 0; i < known->Count(); ++i)
        if (!mine->HasKey(known->Key(i)))
            file->Remove(known->Key(i));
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
    mKnown = Dictionary::Create();
    mPreferencesFile = FolderItem();
    mKeepNothing = false;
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
    const bool loaded = XMLDictionary::ReadFile(mPreferences, mPreferencesFile,
                                                XMLDictionary::RootRule::Dictionary);
    // The defaults put in before and what the file holds are what this
    // process found; a save writes only what it changes from here.
    mKnown = CopyOf(mPreferences);
    return loaded;
}

bool Prefs::Save() {
    if (!mPreferencesFile.IsValid() || mKeepNothing)
        return true;
    // Other processes of the same user save the same file: each save reads
    // what the file holds now and writes it back with this process's own
    // changes in it, the others' kept, one save at a time.
    const Files::FileLock lock(mPreferencesFile.Parent());
    DictionaryPtr file = Dictionary::Create();
    const bool loaded =
        XMLDictionary::ReadFile(file, mPreferencesFile, XMLDictionary::RootRule::Dictionary);
    if (!loaded && mPreferencesFile.Exists()) {
        // A file that does not load (damaged, written by a newer version,
        // no regular file) is kept beside the new one rather than replaced.
        // When it cannot be moved, it is not written over either.
        if (!Files::MoveAside(mPreferencesFile, "unreadable").IsValid())
            return false;
    }
    if (loaded)
        MergeChanges(file, mPreferences, mKnown);
    else
        file = CopyOf(mPreferences);
    if (!XMLDictionary::WriteFile(file, mPreferencesFile, false))
        return false;
    // What this process holds now counts as written: a later save writes
    // only what changes after this one.
    mKnown = CopyOf(mPreferences);
    return true;
}

FolderItem Prefs::PreferencesFile() {
    return mPreferencesFile;
}

void Prefs::KeepNothing() {
    mKeepNothing = true;
}

} // namespace PreferencesModule
