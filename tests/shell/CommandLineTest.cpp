// Reading the command line: which arguments are options, which are files.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// A line as one text: "run a.db b.db", "help", "error: why", with the
// options given after the files.
std::string Read(const std::vector<std::string>& args) {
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
        std::string args;
        for (const std::string& arg : c.args)
            args += " [" + arg + "]";
        EXPECT_EQ(Read(c.args), c.read) << "arguments:" << args;
    }
}

TEST(CommandLine, TheUsageNamesEveryOption) {
    const std::string usage = CommandLine::Usage();
    for (const char* option :
         {"--help", "--version", "--read-only", "--table NAME", "--sql FILE", "--import-csv FILE"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_EQ(CommandLine::VersionText(), "Orvane 4.4.1");
}
