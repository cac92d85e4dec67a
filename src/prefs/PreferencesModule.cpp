#include "prefs/PreferencesModule.h"

#include "platform/Text.h"
#include "prefs/XMLDictionary.h"

namespace PreferencesModule {

DictionaryPtr Prefs::mPreferences = Dictionary::Create();
FolderItem Prefs::mPreferencesFile;
std::shared_ptr<Prefs> AppPrefs;

PreferenceNotFoundException::PreferenceNotFoundException(const std::string& name)
    : RuntimeException("Preference value '" + name + "' does not exist.") {}

void InitializePrefs() {
    AppPrefs = std::make_shared<Prefs>();
}

Prefs::Prefs() {
    mPreferences = Dictionary::Create();
    mPreferencesFile = FolderItem();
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
        folder.CreateAsFolder();
    // Remembered before anything is read, so Save writes here even when the
    // file does not exist yet.
    mPreferencesFile = folder.Child(fileName);
    return XMLDictionary::ReadFile(mPreferences, mPreferencesFile);
}

void Prefs::Save() {
    if (!mPreferencesFile.IsValid())
        return;
    XMLDictionary::WriteFile(mPreferences, mPreferencesFile, false);
}

} // namespace PreferencesModule
