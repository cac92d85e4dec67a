#pragma once
// PreferencesModule: the application's preferences, a dictionary of names to
// Variants kept in memory and stored between runs in "<app>.pref", an
// xmldict document in the per-user folder (application data, then the
// executable's name up to its first ".", without a leading "Debug").
//
// The application creates the one object (InitializePrefs), puts its
// defaults in, then Load merges the file over them; Save (at quit, and when
// the Preferences window is closed with OK) writes the preferences back.
// Several processes of one user share the file: a save writes only what
// this process changed since it loaded or last saved (added, changed or
// removed entries, dictionaries entry by entry), over what the file holds
// at that moment, under a lock on the file's folder; the other
// entries stay as the file has them. Nothing else touches the file.
#include "platform/Dictionary.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/Variant.h"

#include <memory>
#include <string>

namespace PreferencesModule {

class PreferenceNotFoundException : public RuntimeException {
public:
    PreferenceNotFoundException() = default;
    // Message: "Preference value '<name>' does not exist."
    explicit PreferenceNotFoundException(const std::string& name);
    const char* ClassName() const override { return "PreferenceNotFoundException"; }
};

class Prefs {
public:
    // Stands for the object applied to a name: reads through Get, assigns
    // through Set.
    class Lookup {
    public:
        Lookup(Prefs& prefs, std::string name) : mPrefs(prefs), mName(std::move(name)) {}
        operator Variant() const { return mPrefs.Operator_Lookup(mName); }
        Lookup& operator=(const Variant& value) {
            mPrefs.Operator_Lookup(mName, value);
            return *this;
        }
        Lookup& operator=(const Lookup& other) { return *this = Variant(other); }

    private:
        Prefs& mPrefs;
        std::string mName;
    };

    // Starts an empty dictionary and forgets the file; both are shared by
    // every object of the class.
    Prefs();
    virtual ~Prefs() = default;

    // Raises PreferenceNotFoundException when no value is stored under the name.
    virtual Variant Get(const std::string& name);
    // Sets the file to "<appName>.pref" in the per-user folder (making the
    // folder, private to the user, when missing; removing stale temporary
    // files of an interrupted save) and merges the file's entries into the
    // preferences. True when the file was read and accepted.
    virtual bool Load(const std::string& appName);
    virtual Variant Operator_Lookup(const std::string& name);
    virtual void Operator_Lookup(const std::string& name, const Variant& value);
    // Writes this process's changes into the file that Load named (all of
    // the preferences when there is no file); before Load, nothing. The old
    // file stays whole when the write fails. A file that is there but does
    // not load is first moved aside in its folder as
    // "<name>.unreadable-YYYYMMDD-HHMMSS" and every preference written;
    // when the move fails, nothing is written, so its bytes are never lost.
    // False when nothing was written (the caller tells the user).
    virtual bool Save();
    // The file that Load named (none before Load).
    static FolderItem PreferencesFile();
    // From now on Save writes nothing and answers True: the per-user folder
    // cannot be written, and the user has been told once that nothing of
    // this session is kept. A new object writes again.
    static void KeepNothing();
    virtual void Set(const std::string& name, const Variant& value);

    // prefs("Name") reads; prefs("Name") = value assigns.
    Lookup operator()(const std::string& name) { return Lookup(*this, name); }

private:
    std::string GetAppFolderName();

    static DictionaryPtr mPreferences;
    // The file's entries as this process last read or wrote them: what it
    // changed since is what differs from them.
    static DictionaryPtr mKnown;
    static bool mKeepNothing;
    static FolderItem mPreferencesFile;
};

// The one preferences object; null until InitializePrefs.
extern std::shared_ptr<Prefs> AppPrefs;

// Makes a new preferences object and stores it in AppPrefs.
void InitializePrefs();

// The "AutoCommit" preference: whether a change is committed as soon as it
// succeeded. On while there are no preferences or the preference is unset.
bool AutoCommit();
// The "EnforceForeignKeys" preference ("Enforce foreign keys"): whether
// every connection to a user's file checks its foreign keys. On while there
// are no preferences or the preference is unset.
bool EnforceForeignKeys();

// The "AutocompleteAfterDot" preference: whether a full stop typed behind
// a table or alias in a SQL editor opens the completion pop-up by itself
// after a short pause. On while there are no preferences or the preference
// is unset.
bool AutocompleteAfterDot();

// The "CheckSQLWhileTyping" preference: whether a SQL editor checks the
// statements in view against the schema a short pause after an edit, and
// marks those that would fail before they run. On while there are no
// preferences or the preference is unset.
bool CheckSqlWhileTyping();

// The preferences the Preferences window sets beside those above, each with
// the default it has while unset: "DefaultRowLimit" (the table page's row
// limit, 50), "EditorFontName" ("" is the system's font) and
// "EditorFontSize" (0 is the system's size), "EditorTabWidth" (4, from 1 to
// 16), "EditorLineNumbers" (on) and "CheckForUpdatesAtStart" (on).
int64_t DefaultRowLimit();
std::string EditorFontName();
int64_t EditorFontSize();
int64_t EditorTabWidth();
bool EditorLineNumbers();
bool CheckForUpdatesAtStart();
// "EditorSpacesForTab": whether Tab in a SQL editor types spaces up to the
// next tab stop instead of a tab character (off while unset).
bool EditorSpacesForTab();
// "ColorScheme": "Light", "Dark" or "Follow the Desktop" (while unset or
// anything else).
std::string ColorSchemeName();
// "SQLKeywordCase": the case SQL > Format gives keywords, "upper" (while
// unset or anything else), "lower" or "as typed".
std::string SqlKeywordCase();

} // namespace PreferencesModule
