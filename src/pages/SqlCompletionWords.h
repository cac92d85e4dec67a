#pragma once
// SqlCompletionWords: the SQL page's completion words and candidates.
//
// The words are the SQL keywords and the database's table, column
// ("table.column" too), view and trigger names, kept in a set ordered
// without regard to case (words that differ only in case are separate
// entries), so a prefix is found by a binary search. They are read when the
// page gets its controller and again whenever completion is asked for after
// the schema changed (its schema version tells); while the connection is
// held by a run they cannot be read, and the words read last serve. A
// schema of a few hundred objects is read at once; the rest of a bigger one
// a slice at a time from the event loop, completion offering the words
// read before until all are in.
//
// The editor's completion asks for the word at the caret: its candidates
// come from SqlCompletion over those names and the statement around the
// caret (columns after "table." or "alias.", tables after FROM, ranked
// words elsewhere). A prefix that is not the word at the caret gets the
// words of the list that begin with it.
#include "db/DatabaseController.h"
#include "editor/text/AutocompleteOptions.h"
#include "editor/text/SqlCompletion.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CodeEditField;
class Timer;

class SqlCompletionWords {
public:
    SqlCompletionWords();
    ~SqlCompletionWords();
    SqlCompletionWords(const SqlCompletionWords&) = delete;
    SqlCompletionWords& operator=(const SqlCompletionWords&) = delete;

    // The controller whose schema's names are read (none: the keywords
    // only).
    void SetController(DatabaseControllerPtr controller) { mDBController = std::move(controller); }
    // The keywords and the schema's names, read at the schema version given
    // (none: not known).
    void Populate(std::optional<int64_t> version = std::nullopt);
    // Reads the words again when the connection is free and the schema has
    // changed since they were read (or they never were).
    void Update();
    bool IsFilling() const { return mFill != nullptr; }
    // Stops a fill going on from the event loop (the page is going).
    void Stop();
    void Add(const std::string& word);
    // The words that begin with the prefix (compared without regard to
    // case), in the list's order.
    std::vector<std::string> Words(const std::string& prefix) const;
    // The whole list, in order.
    std::vector<std::string> All() const;
    const SqlCompletion& Completion() const { return mCompletion; }
    // The candidates for the prefix at the editor's caret (the words are
    // brought up to date first).
    AutocompleteOptionsPtr OptionsAt(CodeEditField& field, const std::string& prefix);

private:
    struct Word {
        std::string key; // the word with its case folded
        std::string word;
        bool operator<(const Word& o) const { return key != o.key ? key < o.key : word < o.word; }
    };
    struct Fill;

    // Reads the words of up to count more objects, stopping at the deadline;
    // true when all are read (they are in use then).
    bool FillWords(size_t count, std::chrono::steady_clock::time_point deadline);

    DatabaseControllerPtr mDBController;
    std::set<Word> mWords;
    SqlCompletion mCompletion;
    // The words being read, and the timer that reads the next slice.
    std::unique_ptr<Fill> mFill;
    std::shared_ptr<Timer> mFillTimer;
    // The schema version the names were read at; none before.
    std::optional<int64_t> mSchemaVersion;
};
