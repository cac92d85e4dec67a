#pragma once
// CommandLine: what the program was asked to do by its arguments.
//
//   orvane [options] [FILE...]
//
// Only the long "--name" forms below are options, and only before a lone
// "--": every other argument (a single-dash word such as "-reverse"
// included) is the name of a database file to open, as it always was. An
// option that takes a value takes the next argument or the text after "=".
// "--help" and "--version" end the reading at once; an unknown "--option",
// a missing value or an option given twice make the line an Error.
#include <cstdio>
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { Run, Help, Version, Error };

    Action What = Action::Run;
    // The files to open, in order (empty arguments skipped).
    std::vector<std::string> Files;
    bool ReadOnly = false;
    // Each applies to every database the line opens; empty when not given.
    std::string Table;
    std::string SqlFile;
    std::string ImportCsv;
    // Why the line is an Error, for standard error.
    std::string Error;

    // `args` are the arguments after the program's own name.
    static CommandLine Parse(const std::vector<std::string>& args);
    // The usage text of --help.
    static std::string Usage();
    // The text of --version: "Orvane 4.4.1", then the copyright holder and
    // the licence the program is distributed under.
    static std::string VersionText();

    // Answers a Help, Version or Error line on its own, with no window:
    // the text of --help or --version on `out`, or one line naming the error
    // and a pointer to --help on `err`. Returns the exit status: 0, or 1 when
    // the answer could not be written (reported on `err` as "orvane: write
    // error: ..."), and 2 for an Error. A Run line writes nothing: 0.
    int Answer(std::FILE* out, std::FILE* err) const;
};
