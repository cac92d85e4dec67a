#include "db/FileSpace.h"

#include "db/DatabaseController.h"
#include "platform/NumberText.h"
#include "platform/RecordSet.h"
#include "platform/Variant.h"
#include "sql/SqlTokens.h"

#include <algorithm>

namespace FileSpace {

namespace {

// A WITHOUT ROWID table keeps its rows in an index b-tree, whose inner
// pages hold entries too.
bool WithoutRowid(const std::string& sql) {
    const std::vector<SqlTokens::Token> toks = SqlTokens::Tokenize(sql).tokens;
    // Written as i + 1 < size so that an empty token list ends the loop at once; size() - 1 would
    // wrap round.
    for (size_t i = 0; i + 1 < toks.size(); ++i)
        if (SqlTokens::IsKeyword(toks[i], "WITHOUT") && SqlTokens::IsKeyword(toks[i + 1], "ROWID"))
            return true;
    return false;
}

int64_t Pragma(DatabaseController& db, const char* name) {
    std::optional<Variant> v = db.PragmaValue(name);
    return v ? v->Int64Value() : 0;
}

} // namespace

Report Read(DatabaseController& db, const Progress& progress) {
    Report report;
    report.pageSize = Pragma(db, "page_size");
    report.pageCount = Pragma(db, "page_count");
    report.freePages = Pragma(db, "freelist_count");
    if (report.pageSize <= 0) {
        report.error =
            db.ErrorMessage().empty() ? "The file's page size cannot be read." : db.ErrorMessage();
        return report;
    }
    struct Tree {
        Object object;
        bool indexTree;
    };
    std::vector<Tree> trees;
    // The schema table does not list itself, so its own b-tree is added by hand.
    trees.push_back({{"sqlite_schema", "table", "sqlite_schema"}, false});
    // Views, triggers and virtual tables have no root page of their own and drop out here.
    RecordSetPtr rs = db.SQLSelectOne("SELECT name, type, tbl_name, sql FROM sqlite_schema "
                                      "WHERE rootpage > 0 ORDER BY rowid");
    if (!rs) {
        report.error = db.ErrorMessage();
        return report;
    }
    for (; !rs->IsEOF(); rs->MoveNext()) {
        Object o;
        o.name = rs->IdxField(1).StringValue();
        o.type = rs->IdxField(2).StringValue();
        o.table = rs->IdxField(3).StringValue();
        // Must be worked out before o is moved into the list. Automatic indexes have NULL as their
        // sql, but the type test settles them first.
        const bool index = o.type == "index" || WithoutRowid(rs->IdxField(4).StringValue());
        trees.push_back({std::move(o), index});
    }
    rs.reset();

    int64_t done = 0;
    int64_t used = 0;
    for (Tree& tree : trees) {
        if (progress && !progress(done, report.pageCount)) {
            report.error = "Stopped";
            return report;
        }
        RecordSetPtr stat = db.SQLSelectBound(
            "SELECT count(*), coalesce(sum(pgsize), 0), "
            "coalesce(sum(CASE WHEN pagetype = 'leaf' THEN ncell ELSE 0 END), 0), "
            "coalesce(sum(CASE WHEN pagetype = 'internal' THEN ncell ELSE 0 END), 0) "
            "FROM dbstat WHERE schema = 'main' AND name = ?",
            {Variant(tree.object.name)});
        if (!stat || stat->IsEOF()) {
            report.error = db.ErrorMessage();
            return report;
        }
        Object& o = tree.object;
        o.pages = stat->IdxField(1).Int64Value();
        o.bytes = stat->IdxField(2).Int64Value();
        // Inner cells of a rowid table only guide the search, while those of an index are entries
        // themselves. With 3 inner cells and 400 leaf cells, an index has 403 rows and a table
        // 400.
        o.rows =
            stat->IdxField(3).Int64Value() + (tree.indexTree ? stat->IdxField(4).Int64Value() : 0);
        stat.reset();
        done += o.pages;
        used += o.pages;
    }
    // The answer is ignored, since nothing is left to stop.
    if (progress)
        progress(report.pageCount, report.pageCount);
    // At least 1, so that a page count of 0 cannot cause a division by zero.
    const double fileBytes = double(std::max<int64_t>(1, report.FileBytes()));
    for (Tree& tree : trees) {
        tree.object.share = double(tree.object.bytes) / fileBytes;
        report.objects.push_back(std::move(tree.object));
    }
    // Stable, so objects of equal size keep their schema order.
    std::stable_sort(report.objects.begin(), report.objects.end(),
                     [](const Object& a, const Object& b) { return a.bytes > b.bytes; });
    // Of 100 pages with 90 used and 7 free, 3 are left over. The counts come from separate
    // statements, hence the floor at 0.
    report.otherPages = std::max<int64_t>(0, report.pageCount - used - report.freePages);
    report.ok = true;
    return report;
}

std::string SizeText(int64_t bytes) {
    if (bytes < 1024)
        return NumberText::Format(bytes) + (bytes == 1 ? " byte" : " bytes");
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // Stops at the last unit, so larger sizes stay in TB. 1536 bytes become 1.5 and "KB".
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    return NumberText::Format(value, value < 10 ? 1 : 0) + " " + units[unit];
}

} // namespace FileSpace
