// The program under a locale with a decimal comma (de_DE) and one whose "i"
// and "I" are not each other's case (tr_TR). In process, with the real main
// window and pages: the information page's size, a table page's row limit,
// a SQL run with a real number and the colours of typed keywords. Then the
// built program itself, started under Xvfb with LANG set and driven with
// real key events (xdotool): it opens a database, runs typed SQL and
// commits it to the file.
#include "mainwindow/MainWindowFixture.h"

#include "editor/text/MessageBus.h"
#include "pages/DatabaseInfoScreen.h"
#include "pages/SQLEditorScreen.h"
#include "pages/TableDetailsScreen.h"
#include "platform/Thread.h"
#include "platform/gui/Keys.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kLocales[] = {"de_DE.UTF-8", "tr_TR.UTF-8"};
constexpr uint32_t kKeyword = 0x0000C0;

bool UnderCI() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::string(ci) != "false";
}

// The C locale and LANG set for the scope, as the GUI library sets them
// from the environment at start-up; the previous ones come back after.
class UserLocale {
public:
    explicit UserLocale(const char* name) : mPrevious(std::setlocale(LC_ALL, nullptr)) {
        const char* lang = std::getenv("LANG");
        mHadLang = lang != nullptr;
        if (lang)
            mLang = lang;
        mActive = std::setlocale(LC_ALL, name) != nullptr;
        setenv("LANG", name, 1);
    }
    ~UserLocale() {
        std::setlocale(LC_ALL, mPrevious.c_str());
        if (mHadLang)
            setenv("LANG", mLang.c_str(), 1);
        else
            unsetenv("LANG");
    }
    bool Active() const { return mActive; }

private:
    std::string mPrevious, mLang;
    bool mHadLang = false, mActive = false;
};

std::string ValueOf(Listbox& list, const std::string& name) {
    for (int64_t r = 0; r < list.RowCount(); ++r)
        if (list.Cell(r, 0) == name)
            return list.Cell(r, 1);
    return "<missing>";
}

class LocaleEndToEnd : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The real pages.
        mPages->RealTableDetailsScreens = true;
        mPages->RealSQLEditorPages = true;
    }

    template <class Page> static std::shared_ptr<Page> Current(MainWindow& w) {
        return std::dynamic_pointer_cast<Page>(w.Tabs()->Screen(w.Tabs()->value()));
    }

    void FinishHighlighting() {
        Cooperative::RunThreadsUntilIdle();
        while (MessageBus::Queue() && !MessageBus::Queue()->queue.empty())
            MessageBus::Queue()->Event_Action();
        GuiTest::ProcessEvents();
    }

    // Typed key by key into the editor, as the user types it.
    void Type(CodeEditField& field, const std::string& text) {
        for (char c : text)
            SimulatedInput::Key(field, std::string(1, c),
                                std::isupper(static_cast<unsigned char>(c)) != 0);
    }

    // The colour of every word of the editor's first line.
    static std::map<std::string, uint32_t> WordColours(CodeEditField& field,
                                                       const std::string& line) {
        std::map<std::string, uint32_t> out;
        for (const TextSegmentPtr& word : field.lines()->getLine(0)->words)
            if (word->Type == TextSegment::kTypeText)
                out[line.substr(size_t(word->Offset()), size_t(word->Length()))] =
                    word->TextColor.RGB();
        return out;
    }
};

// A table load or a SQL run goes on on its page's thread, which the event
// loop's turns drive.
void LoopWhile(const std::function<bool()>& busy) {
    for (int i = 0; i < 20000000 && busy(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    GuiTest::ProcessEvents();
}

} // namespace

TEST_F(LocaleEndToEnd, TheMainWindowWorksTheSameUnderEachLocale) {
    for (const char* name : kLocales) {
        SCOPED_TRACE(name);
        UserLocale locale(name);
        if (!locale.Active()) {
            if (UnderCI())
                ADD_FAILURE() << name << " is missing: scripts/install-deps generates it";
            continue;
        }
        FolderItem file = MakeDatabase(std::string(name) + ".db",
                                       {"CREATE TABLE t(x)", "INSERT INTO t VALUES (1), (2), (3)"});
        auto w = Opened(file);

        // The size with a point and two decimals, grouped by thousands.
        auto* info = dynamic_cast<DatabaseInfoScreen*>(w->DBInfo());
        ASSERT_TRUE(info);
        EXPECT_TRUE(std::regex_match(ValueOf(*info->PropertyList(), "Database Size"),
                                     std::regex(R"(\d{1,3}(,\d{3})*\.\d\d MB)")))
            << ValueOf(*info->PropertyList(), "Database Size");
        EXPECT_TRUE(Messages().empty());

        // A row limit of "2.9" loads two rows.
        w->SelectTableOrView("t", false);
        w->ShowTableDetails(false);
        auto table = Current<TableDetailsScreen>(*w);
        ASSERT_TRUE(table);
        table->LimitRowsCheck()->SetValue(true);
        table->RowLimitField()->SetText("2.9");
        table->ProcessCommand("LOAD");
        LoopWhile([&] { return table->IsLoading(); });
        EXPECT_EQ(table->TableDataList()->RowCount(), 2);

        // A typed insert of 1.5, then the table: 1.5 is in it.
        w->AddSQLEditorTab();
        auto sql = Current<SQLEditorScreen>(*w);
        ASSERT_TRUE(sql);
        CodeEditField& field = *sql->SQLField();
        field.SetFocus();
        Type(field, "insert into t values (1.5); select * from t");
        SimulatedInput::Key(field, std::string(1, Keys::Return), false, true);
        LoopWhile([] { return SQLEditorScreen::RunInProgress(); });
        ListboxBase& grid = *sql->ResultList();
        std::vector<std::string> column;
        for (int64_t r = 0; r < grid.RowCount(); ++r)
            column.push_back(grid.Cell(r, 0));
        EXPECT_EQ(column, (std::vector<std::string>{"1", "2", "3", "1.5"}));

        // Typed lower-case keywords are coloured as keywords (under tr_TR
        // too, where the locale's upper case of "i" is not "I").
        const std::string line = "select x from t where x like 'i%' limit 2; insert into t";
        sql->SetSQLCommand("");
        Type(field, line);
        FinishHighlighting();
        ASSERT_EQ(sql->SQLCommand(), line);
        auto colours = WordColours(field, line);
        for (const char* keyword : {"insert", "into", "like", "limit", "select", "where"})
            EXPECT_EQ(colours[keyword], kKeyword) << keyword;
        EXPECT_NE(colours["x"], kKeyword);

        // Emptied, so that closing the window asks nothing about unsaved SQL.
        sql->SetSQLCommand("");
        w->CloseWindow(true);
        mWindows.clear();
        GuiTest::ProcessEvents();
    }
}

// The built program, started for real under Xvfb in each locale. The driver
// waits for its window (named for the database; the internal-error box that
// the fault showed has another name), types a statement into a new SQL
// editor, runs it, commits and closes the window.
TEST(LocaleProgram, RunsUnderXvfbInEachLocale) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1")) {
        if (UnderCI())
            FAIL() << "xvfb-run or xdotool is missing: scripts/install-deps installs them";
        GTEST_SKIP() << "xvfb-run or xdotool is missing: scripts/install-deps installs them";
    }
    for (const char* name : kLocales) {
        SCOPED_TRACE(name);
        {
            UserLocale probe(name);
            if (!probe.Active()) {
                if (UnderCI())
                    ADD_FAILURE() << name << " is missing: scripts/install-deps generates it";
                continue;
            }
        }
        FolderItem folder = TestSupport::NewTempFolder("xvfb");
        FolderItem file = folder.Child("numbers.db");
        {
            SQLiteDatabase db;
            db.DatabaseFile = file;
            ASSERT_TRUE(db.CreateDatabaseFile());
            db.SQLExecute("CREATE TABLE t(x)");
            db.SQLExecute("INSERT INTO t VALUES (1), (2), (3)");
            db.Commit();
            db.Close();
        }
        // Other X servers may come and go on the machine: the display number
        // starts at one of this process's own, and a run whose server could
        // not be reached is tried again on another.
        const std::string log = folder.Child("driver.log").NativePath();
        int status = -1;
        std::string output;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string command =
                "xvfb-run -a -n " + std::to_string(200 + (getpid() * 7 + attempt * 131) % 700) +
                " -s '-screen 0 1280x900x24 -noreset' sh '" + ORVANE_LOCALE_DRIVER + "' '" +
                ORVANE_PROGRAM + "' '" + file.NativePath() + "' '" + name + "' '" +
                folder.Child("home").NativePath() + "' >'" + log + "' 2>&1";
            status = std::system(command.c_str());
            output.clear();
            if (FILE* f = std::fopen(log.c_str(), "rb")) {
                char buf[4096];
                size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                    output.append(buf, n);
                std::fclose(f);
            }
            if (output.find("could not connect to display") == std::string::npos &&
                output.find("Xvfb failed to start") == std::string::npos)
                break;
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

        SQLiteDatabase db;
        db.DatabaseFile = file;
        ASSERT_TRUE(db.Connect());
        RecordSetPtr rs = db.SQLSelect("SELECT x, typeof(x) FROM t WHERE rowid > 3");
        ASSERT_TRUE(rs && !rs->IsEOF()) << "the typed insert did not reach the file\n" << output;
        EXPECT_EQ(rs->IdxField(1).StringValue(), "1.5");
        EXPECT_EQ(rs->IdxField(2).StringValue(), "real");
        db.Close();
    }
}
