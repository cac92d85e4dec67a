/*
 * Builds the word list and the completion index for an SQL editor and picks the candidates for the
 * text at its caret. Populate starts a half-built copy, the Fill, and FillWords feeds it schema
 * objects, first up to a fixed number in one go and then in slices run by a timer. When the last
 * object is in, the copy replaces mWords and mCompletion together, so until then a lookup still
 * gets the earlier list. Update compares schema versions to decide whether a new fill is due, and
 * OptionsAt calls it before it looks anything up.
 */
#include "pages/SqlCompletionWords.h"

#include "editor/control/CodeEditField.h"
#include "platform/Text.h"
#include "platform/Timer.h"
#include "sql/SqlScript.h"

#include <algorithm>
#include <cctype>

namespace {

// Split at single spaces, so each literal but the last has to end with one; without it two
// keywords would run together.
const char* const kKeywords =
    "ABORT ACTION ADD AFTER ALL ALTER ANALYZE AND AS ASC ATTACH AUTOINCREMENT BEFORE BEGIN "
    "BETWEEN BY CASCADE CASE CAST CHECK COLLATE COLUMN COMMIT CONFLICT CONSTRAINT CREATE CROSS "
    "CURRENT_DATE CURRENT_TIME CURRENT_TIMESTAMP DATABASE DEFAULT DEFERRABLE DEFERRED DELETE "
    "DESC DETACH DISTINCT DROP EACH ELSE END ESCAPE EXCEPT EXCLUSIVE EXISTS EXPLAIN FAIL FOR "
    "FOREIGN FROM FULL GLOB GROUP HAVING IF IGNORE IMMEDIATE IN INDEX INDEXED INITIALLY INNER "
    "INSERT INSTEAD INTERSECT INTO IS ISNULL JOIN KEY LEFT LIKE LIMIT MATCH NATURAL NO NOT "
    "NOTNULL NULL OF OFFSET ON OR ORDER OUTER PLAN PRAGMA PRIMARY QUERY RAISE REFERENCES REGEXP "
    "REINDEX RELEASE RENAME REPLACE RESTRICT RIGHT ROLLBACK ROW SAVEPOINT SELECT SET TABLE TEMP "
    "TEMPORARY THEN TO TRANSACTION TRIGGER UNION UNIQUE UPDATE USING VACUUM VALUES VIEW VIRTUAL "
    "WHEN WHERE";

// How many objects' words are read before Populate returns, and how long
// each later slice may take.
constexpr size_t kWordObjectsAtOnce = 500;
constexpr auto kWordSlice = std::chrono::milliseconds(8);
// How far around the caret completion reads the text for its statement.
constexpr int64_t kCompletionContextChars = 16000;

} // namespace

struct SqlCompletionWords::Fill {
    // Compared by Update, so that a fill already under way for the current version is not started
    // over.
    std::optional<int64_t> version;
    // The connection's own list, shared: never none.
    DatabaseController::SharedSchemaObjectsPtr objects =
        std::make_shared<const std::vector<DBObjectPtr>>();
    // The index of the first object not yet read; it carries the position from one slice to the
    // next.
    size_t next = 0;
    std::set<Word> words;
    // Built as the objects are read, so that no slice folds them all.
    SqlCompletion completion;
    // A set, so a column name shared by several tables is kept once, while spellings that differ
    // in case stay apart.
    void Add(const std::string& word) { words.insert(Word{Text::FoldCase(word), word}); }
};

SqlCompletionWords::SqlCompletionWords() = default;

// The timer's action holds a bare this, so it must be off before the members go.
SqlCompletionWords::~SqlCompletionWords() {
    Stop();
}

void SqlCompletionWords::Stop() {
    if (mFillTimer)
        mFillTimer->SetMode(Timer::kModeOff);
}

// Drops a fill under way and begins again. With 300 objects the first FillWords reads them all and
// the new words are in use on return; with 1200 it reads 500 and the timer takes the other 700.
void SqlCompletionWords::Populate(std::optional<int64_t> version) {
    auto fill = std::make_unique<Fill>();
    fill->version = version;
    const std::vector<std::string> keywords = Text::Split(kKeywords, " ");
    for (const std::string& word : keywords)
        fill->Add(word);
    fill->completion.SetKeywords(keywords);
    // Without an SQLite database or its object list, the default empty list stays and the fill
    // ends at once with the keywords alone.
    if (mDBController && mDBController->IsASQLiteDatabase())
        if (auto objects = mDBController->SharedSchemaObjects())
            fill->objects = std::move(objects);
    fill->completion.Reserve(fill->objects->size());
    // Has to be in place before FillWords, which works on mFill.
    mFill = std::move(fill);
    if (FillWords(kWordObjectsAtOnce, std::chrono::steady_clock::time_point::max()))
        return;
    if (!mFillTimer) {
        mFillTimer = std::make_shared<Timer>();
        mFillTimer->SetPeriod(0);
        mFillTimer->Action = [this] {
            // Views are asked for their columns: a slice waits while anyone
            // else uses the connection, and the next update starts again.
            if (!mDBController || mDBController->IsHeld() || mDBController->IsBusy()) {
                // If the fill stayed, Update would find one at the current version and return,
                // though no timer is left to finish it.
                mFill.reset();
                mFillTimer->SetMode(Timer::kModeOff);
                return;
            }
            FillWords(SIZE_MAX, std::chrono::steady_clock::now() + kWordSlice);
        };
    }
    mFillTimer->SetMode(Timer::kModeMultiple);
}

// Needs mFill to be set. On true mFill has been destroyed, so a caller must not use it afterwards.
bool SqlCompletionWords::FillWords(size_t count, std::chrono::steady_clock::time_point deadline) {
    Fill& fill = *mFill;
    const std::vector<DBObjectPtr>& objects = *fill.objects;
    for (; fill.next < objects.size() && count > 0; --count) {
        // The index moves on before the object is read, so one whose columns cannot be had is not
        // tried again: it stays with its name alone.
        const DBObject& object = *objects[fill.next++];
        const bool table = Text::EqualsIgnoreCase(object.Type, "table");
        const bool view = Text::EqualsIgnoreCase(object.Type, "view");
        if (table) {
            fill.Add(object.Name);
            SqlCompletion::Table entry{object.Name, false, {}};
            if (auto columns = mDBController->TableColumnNames(object)) {
                for (const std::string& column : *columns) {
                    // A table t with a column id gives both "t.id" and "id".
                    fill.Add(object.Name + "." + column);
                    fill.Add(column);
                }
                entry.columns = std::move(*columns);
            }
            fill.completion.AddTable(std::move(entry));
        } else if (view || Text::EqualsIgnoreCase(object.Type, "trigger")) {
            fill.Add(object.Name);
            // A view's columns go to the completion entry but not to the word list; a trigger
            // gives just its name.
            if (view) {
                SqlCompletion::Table entry{object.Name, true, {}};
                if (auto columns = mDBController->TableColumns(object.Name))
                    for (const DBColumnPtr& column : *columns)
                        entry.columns.push_back(column->Name);
                fill.completion.AddTable(std::move(entry));
            }
        }
        // Tested after the object, so a slice with objects left reads at least one and may overrun
        // by the time that one takes.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    if (fill.next < objects.size())
        return false;
    // The version is stored along with the words it belongs to; fill refers to *mFill, so the
    // reset has to come after the last use of it.
    mWords = std::move(fill.words);
    mCompletion = std::move(fill.completion);
    mSchemaVersion = fill.version;
    mFill.reset();
    if (mFillTimer)
        mFillTimer->SetMode(Timer::kModeOff);
    return true;
}

void SqlCompletionWords::Update() {
    if (!mDBController || !mDBController->IsConnected() || mDBController->IsHeld() ||
        mDBController->IsBusy()) {
        if (mWords.empty() && !mFill)
            Populate(); // the keywords at least
        return;
    }
    // Reading the version reports nothing, as completion must not.
    std::optional<int64_t> version = mDBController->SchemaVersion();
    // With no version nothing tells whether the words are out of date, so a list that has words is
    // left as it is.
    if (!version) {
        if (mWords.empty() && !mFill)
            Populate();
        return;
    }
    // Words read at 7 with the schema now at 8 start a fill for 8; further calls return while it
    // runs, and a 9 would start over.
    if (mSchemaVersion == version || (mFill && mFill->version == version))
        return;
    Populate(version);
}

// Goes into the list in use, not into the completion index; the next fill to finish replaces that
// list.
void SqlCompletionWords::Add(const std::string& word) {
    mWords.insert(Word{Text::FoldCase(word), word});
}

std::vector<std::string> SqlCompletionWords::Words(const std::string& prefix) const {
    std::vector<std::string> result;
    const std::string key = Text::FoldCase(prefix);
    // The empty word sorts before every spelling of the same key, so the search lands on the first
    // match. An empty prefix matches the whole list.
    for (auto it = mWords.lower_bound(Word{key, std::string()});
         it != mWords.end() && it->key.compare(0, key.size(), key) == 0; ++it)
        result.push_back(it->word);
    return result;
}

std::vector<std::string> SqlCompletionWords::All() const {
    std::vector<std::string> words;
    words.reserve(mWords.size());
    for (const Word& w : mWords)
        words.push_back(w.word);
    return words;
}

AutocompleteOptionsPtr SqlCompletionWords::OptionsAt(CodeEditField& field,
                                                     const std::string& prefix) {
    Update();
    auto options = std::make_shared<AutocompleteOptions>();
    options->Prefix = prefix;
    options->LongestCommonPrefix = "";
    // The statement around the caret, read from a stretch of the text
    // around it only, so a long script costs nothing more.
    const int64_t caret = field.CaretPos();
    // With the caret at 20000 in a text of 50000 characters, this reads 4000 to 36000.
    const int64_t from = std::max<int64_t>(0, caret - kCompletionContextChars);
    const int64_t to = std::min<int64_t>(field.TextLength(), caret + kCompletionContextChars);
    const std::string before = field.Text(from, caret - from);
    const std::string around = Text::LoneCRToLF(before + field.Text(caret, to - caret));
    size_t wordStart = before.size();
    // Walks back over the word, full stops and the bytes of non-ASCII letters included: in "SELECT
    // t.na" with the caret at the end, wordStart goes from 11 to 7.
    while (wordStart > 0) {
        const unsigned char c = static_cast<unsigned char>(around[wordStart - 1]);
        if (!(std::isalnum(c) || c == '_' || c == '.' || c >= 0x80))
            break;
        --wordStart;
    }
    if (around.compare(wordStart, prefix.size(), prefix) != 0) {
        // Not the word at the caret: the list's words for it.
        options->Options = Words(prefix);
        return options;
    }
    // A statement that is empty or begins after the word is replaced by the stretch from the word
    // on; otherwise the unsigned wordStart - statement.begin below would wrap round.
    SqlScript::Range statement = SqlScript::StatementAt(around, before.size());
    if (statement.Empty() || statement.begin > wordStart)
        statement = {wordStart, around.size()};
    options->Options = mCompletion.Candidates(
        std::string_view(around).substr(statement.begin, statement.end - statement.begin),
        wordStart - statement.begin, prefix);
    return options;
}
