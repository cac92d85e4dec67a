// Reading the command line: which arguments are options, which are files.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A line as one text: "run a.db b.db", "help", "error: why", with the
// options given after the files.
std::string Read(const std::vector<std::string>& args) {
    // Help, version and error return before the files and options are looked at, so whatever else
    // was on the line is left out: {"a.db", "--version"} reads just "version".
    const CommandLine line = CommandLine::Parse(args);
    switch (line.What) {
    case CommandLine::Action::Help:
        return "help";
    case CommandLine::Action::Version:
        return "version";
    case CommandLine::Action::Error:
        return "error: " + line.Error;
    case CommandLine::Action::Run:
        break;
    }
    // Files keep their order on the line, while options follow in a fixed order of their own. The
    // brackets show where a value begins and ends, so "t t" cannot be mistaken for two values.
    std::string out = "run";
    for (const std::string& file : line.Files)
        out += " [" + file + "]";
    if (line.ReadOnly)
        out += " read-only";
    if (!line.Table.empty())
        out += " table [" + line.Table + "]";
    if (!line.SqlFile.empty())
        out += " sql [" + line.SqlFile + "]";
    if (!line.ImportCsv.empty())
        out += " csv [" + line.ImportCsv + "]";
    return out;
}

} // namespace

TEST(CommandLine, TellsOptionsFromFiles) {
    // The expected texts fix the rules: empty arguments vanish, an option with a value takes the
    // next argument even if it looks like an option ("--table", "--x"), and "--" turns the rest
    // into files.
    const struct {
        std::vector<std::string> args;
        const char* read;
    } cases[] = {
        {{}, "run"},
        {{"b.db", "", "a.db"}, "run [b.db] [a.db]"},
        // Only the long forms are options.
        {{"-reverse", "-style", "-"}, "run [-reverse] [-style] [-]"},
        {{"--help"}, "help"},
        {{"--help", "--bogus"}, "help"},
        {{"a.db", "--version"}, "version"},
        {{"--read-only", "a.db"}, "run [a.db] read-only"},
        {{"--table", "t t", "--sql=s.sql", "--import-csv", "c.csv", "f.db"},
         "run [f.db] table [t t] sql [s.sql] csv [c.csv]"},
        {{"--table", "--x", "f.db"}, "run [f.db] table [--x]"},
        {{"--read-only", "--", "--help", "--table"}, "run [--help] [--table] read-only"},
        {{"a.db", "--bogus"}, "error: unknown option --bogus"},
        {{"--bogus=1"}, "error: unknown option --bogus"},
        {{"a.db", "--table"}, "error: option --table needs a value"},
        {{"--sql=", "a.db"}, "error: option --sql needs a value"},
        {{"--read-only=yes", "a.db"}, "error: option --read-only takes no value"},
        {{"--table", "a", "--table=b", "f.db"}, "error: option --table is given twice"},
        {{"--sql", "s.sql"}, "error: option --sql needs a database FILE"},
        {{"--read-only"}, "error: option --read-only needs a database FILE"},
    };
    for (const auto& c : cases) {
        // The arguments are joined only for the failure message; the brackets make an empty one
        // show as [].
        std::string args;
        for (const std::string& arg : c.args)
            args += " [" + arg + "]";
        EXPECT_EQ(Read(c.args), c.read) << "arguments:" << args;
    }
}

// The placeholders are part of the searched text, so a usage that lists --table without its NAME
// fails too.
TEST(CommandLine, TheUsageNamesEveryOption) {
    const std::string usage = CommandLine::Usage();
    for (const char* option :
         {"--help", "--version", "--read-only", "--table NAME", "--sql FILE", "--import-csv FILE"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

namespace {

// A file's whole text, read from its start.
std::string Contents(std::FILE* file) {
    // Writing left the position at the end of the text, and C requires a repositioning call
    // between writing to such a stream and reading from it.
    std::rewind(file);
    std::string text;
    // An int keeps EOF apart from the byte 0xFF, which a char could not.
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        text += char(c);
    return text;
}

struct Answered {
    int status;
    std::string out, err;
};

Answered AnswerTo(const std::vector<std::string>& args) {
    // Files from tmpfile vanish when closed, so both are read into strings before the fclose
    // calls.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = CommandLine::Parse(args).Answer(out, err);
    Answered answered{status, Contents(out), Contents(err)};
    std::fclose(out);
    std::fclose(err);
    return answered;
}

} // namespace

TEST(CommandLine, AnswersHelpVersionAndErrorsOnTheirOwnStreams) {
    const Answered help = AnswerTo({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, CommandLine::Usage());
    EXPECT_EQ(help.err, "");

    // The version line, then who holds the copyright and the licence.
    const Answered version = AnswerTo({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')), "Orvane 4.4.1");
    EXPECT_NE(version.out.find("\nCopyright (C) 2026 Caldermont Software\n"), std::string::npos)
        << version.out;
    EXPECT_NE(version.out.find("\nLicense: proprietary. All rights reserved."), std::string::npos)
        << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_EQ(version.err, "");

    // A usage error is one line and a pointer to --help, not the usage.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--bogus", "a.db"}, {"--table"}}) {
        const Answered error = AnswerTo(args);
        EXPECT_EQ(error.status, 2);
        EXPECT_EQ(error.out, "");
        // The message comes from a second parse of the same arguments, so this checks the prefix
        // and the pointer line; the wording itself is fixed by the table of cases above.
        EXPECT_EQ(error.err, "orvane: " + CommandLine::Parse(args).Error +
                                 "\nTry 'orvane --help' for more information.\n");
    }

    // A line that is to be run has nothing to answer; joining the two streams checks both for
    // emptiness at once.
    const Answered run = AnswerTo({"a.db"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenEndsWithStatusOne) {
    for (const char* option : {"--help", "--version"}) {
        // Linux's /dev/full opens normally but fails writes with ENOSPC. As stdio buffers its
        // output, a short text may fail only when flushed, so Answer must find that out before it
        // returns its status.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        EXPECT_EQ(CommandLine::Parse({option}).Answer(full, err), 1) << option;
        std::fclose(full);
        EXPECT_EQ(Contents(err), "orvane: write error: No space left on device\n") << option;
        std::fclose(err);
    }
}
