/*
 * Turns the program's arguments into a CommandLine value and answers, on the streams it is given,
 * the lines that need no window. Parse reads from left to right in one pass, filling the fields,
 * and stops at the first error, --help or --version; What tells the caller which it was. Answer
 * works from that result alone: it writes the usage, version or error text and returns an exit
 * status, or writes nothing for a Run line.
 */
#include "shell/CommandLine.h"

#include "app/AppSettings.h"

#include <array>
#include <cerrno>
#include <cstring>

namespace {

struct ValueOption {
    const char* Name;
    std::string CommandLine::*Field;
};

// The member pointer lets Parse store every value through the same code. A new row also needs the
// array's size raised, a branch in the database FILE check at the end of Parse, and a line in
// Usage.
constexpr std::array<ValueOption, 3> kValueOptions{{
    {"--table", &CommandLine::Table},
    {"--sql", &CommandLine::SqlFile},
    {"--import-csv", &CommandLine::ImportCsv},
}};

// Takes the line by value, so the fields read before the error stay set in the result.
CommandLine Failed(CommandLine line, std::string why) {
    line.What = CommandLine::Action::Error;
    line.Error = std::move(why);
    return line;
}

} // namespace

CommandLine CommandLine::Parse(const std::vector<std::string>& args) {
    CommandLine line;
    bool options = true;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty())
            continue;
        if (!options || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            line.Files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options = false;
            continue;
        }
        // Without a "=" the position is npos and the name is the whole argument. The first "="
        // splits, so "--table=a=b" gives the name "--table" and the value "a=b".
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--help" || name == "--version" || name == "--read-only") {
            if (equals != std::string::npos)
                return Failed(line, "option " + name + " takes no value");
            if (name == "--help") {
                line.What = Action::Help;
                return line;
            }
            if (name == "--version") {
                line.What = Action::Version;
                return line;
            }
            line.ReadOnly = true;
            continue;
        }
        const ValueOption* option = nullptr;
        for (const ValueOption& candidate : kValueOptions)
            if (name == candidate.Name)
                option = &candidate;
        if (!option)
            return Failed(line, "unknown option " + name);
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken whatever it looks like: "--table --sql" makes "--sql" the
            // table's name. Advancing i keeps the loop from reading it again.
            value = args[++i];
        }
        if (value.empty())
            return Failed(line, "option " + name + " needs a value");
        std::string& field = line.*(option->Field);
        // A non-empty field can stand for "already given" only because empty values were turned
        // away just above.
        if (!field.empty())
            return Failed(line, "option " + name + " is given twice");
        field = value;
    }
    if (line.Files.empty()) {
        // Names one option only, the first in this order: "--read-only --table t" without a file
        // reports "--read-only".
        const char* needs = line.ReadOnly             ? "--read-only"
                            : !line.Table.empty()     ? "--table"
                            : !line.SqlFile.empty()   ? "--sql"
                            : !line.ImportCsv.empty() ? "--import-csv"
                                                      : nullptr;
        if (needs)
            return Failed(line, std::string("option ") + needs + " needs a database FILE");
    }
    return line;
}

std::string CommandLine::Usage() {
    return "Usage: orvane [options] [FILE...]\n"
           "Opens each SQLite database FILE in a window of its own; without one, shows the\n"
           "start-up window.\n"
           "\n"
           "Options:\n"
           "  --help               show this text and quit\n"
           "  --version            show the program's version and quit\n"
           "  --read-only          open the files read-only\n"
           "  --table NAME         open the page of the table or view NAME\n"
           "  --sql FILE.sql       open the script in a SQL editor\n"
           "  --import-csv FILE    start importing the CSV file into the database\n"
           "  --                   take every argument after it as a FILE\n"
           "\n"
           "Every other argument, also one that begins with one dash, is a FILE.\n";
}

std::string CommandLine::VersionText() {
    return AppSettings::ProductName + " " + AppSettings::Version +
           "\n"
           "Copyright (C) 2026 Caldermont Software\n"
           "License: proprietary. All rights reserved. The program may be installed and\n"
           "used as distributed; it may not be redistributed in modified form without\n"
           "the copyright holder's written permission.\n";
}

int CommandLine::Answer(std::FILE* out, std::FILE* err) const {
    if (What == Action::Error) {
        std::fprintf(err,
                     "orvane: %s\n"
                     "Try 'orvane --help' for more information.\n",
                     Error.c_str());
        std::fflush(err);
        return 2;
    }
    if (What == Action::Run)
        return 0;
    const std::string text = What == Action::Help ? Usage() : VersionText();
    // A full disc or a closed pipe shows on the write or at the latest on
    // the flush; errno then says why.
    errno = 0;
    const bool written = std::fputs(text.c_str(), out) >= 0;
    const bool flushed = std::fflush(out) == 0;
    if (written && flushed && !std::ferror(out))
        return 0;
    // Copied before the fprintf below, which may change errno itself. Zero leaves the reason out
    // of the message.
    const int why = errno;
    std::fprintf(err, "orvane: write error%s%s\n", why ? ": " : "", why ? std::strerror(why) : "");
    std::fflush(err);
    return 1;
}
