/*
 * Reads a SQLite database's tables and views into boxes joined by links, and cuts parts out of the
 * result. ReadSchema first collects columns and raw foreign keys chunk by chunk and resolves names
 * to indexes afterwards, since a key may point to a table in a later chunk. Views get their links
 * from ViewSources, which scans the tokens of their SQL for the names they read. Links hold
 * indexes into the boxes and columns, so removing boxes means renumbering, which Subset does.
 */
#include "diagram/DiagramSchema.h"

#include "db/DatabaseController.h"
#include "platform/RecordSet.h"
#include "platform/Yield.h"
#include "sql/SqlTokens.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace Diagram {
namespace {

// SQLite compares names with ASCII case folded only.
std::string AsciiFold(std::string_view s) {
    // Bytes outside A to Z stay as they are, so names that differ only in the case of an accented
    // letter remain different.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A JSON array of the names, for json_each: one statement then reads many
// objects, each name bound rather than written into the SQL.
std::string JsonArray(const std::vector<const DBObject*>& objects, size_t from, size_t to) {
    std::string out = "[";
    for (size_t i = from; i < to; ++i) {
        if (i > from)
            out += ',';
        out += '"';
        for (unsigned char c : objects[i]->Name) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += char(c);
            } else if (c < 0x20) {
                static const char* hex = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += char(c);
            }
        }
        out += '"';
    }
    return out + "]";
}

// The rows of one statement over a chunk of names, read whole before the
// next yield (no statement stays open across one); false when it failed.
template <class Row>
bool ReadChunk(DatabaseController& db, const std::string& sql, const std::string& names, Row row) {
    RecordSetPtr rs = db.SQLSelectBound(sql, {Variant(names)});
    if (!rs || db.Error())
        return false;
    while (!rs->IsEOF()) {
        row(*rs);
        rs->MoveNext();
    }
    rs->Close();
    return true;
}

// A foreign key as read, before its names are resolved. child is a box index; from and to run
// parallel, and an empty entry in to means that the key names no parent column.
struct RawKey {
    size_t child;
    int64_t id;
    std::string parent;
    std::vector<std::string> from, to;
};

// json_each numbers the names from 0 within the bound array, so j.key tells which object a row
// belongs to. Ordering by cid keeps the columns in the table's order.
constexpr const char* kColumnsSql =
    "SELECT j.key, p.name, p.type, p.pk FROM json_each(?) j, pragma_table_info(j.value) p "
    "ORDER BY j.key, p.cid";
// The order puts the rows of one key next to each other, column by column; ReadSchema relies on it
// when it groups them.
constexpr const char* kKeysSql =
    "SELECT j.key, f.id, f.\"table\", f.\"from\", f.\"to\" FROM json_each(?) j, "
    "pragma_foreign_key_list(j.value) f ORDER BY j.key, f.id, f.seq";

int ColumnNamed(const Box& box, const std::string& name) {
    for (size_t i = 0; i < box.columns.size(); ++i)
        if (AsciiFold(box.columns[i].name) == AsciiFold(name))
            return int(i);
    return -1;
}

} // namespace

int Schema::Find(const std::string& name) const {
    const std::string key = AsciiFold(name);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (AsciiFold(boxes[i].name) == key)
            return int(i);
    return -1;
}

std::vector<std::string> ViewSources(const std::string& createView) {
    const SqlTokens::Result lexed = SqlTokens::Tokenize(createView);
    std::vector<const SqlTokens::Token*> tokens;
    for (const SqlTokens::Token& t : lexed.tokens)
        if (t.kind != SqlTokens::Kind::Comment)
            tokens.push_back(&t);
    // The query starts after the first AS; what comes before it names the
    // view and its columns.
    size_t i = 0;
    // Without an AS this stops at the end, the loop further down does not run, and the result is
    // empty.
    while (i < tokens.size() && !SqlTokens::IsKeyword(*tokens[i], "AS"))
        ++i;
    // Words that end a FROM list when they stand at its own depth; commas after them no longer
    // separate tables.
    static const char* const kListEnds[] = {"WHERE",  "GROUP", "ORDER",  "LIMIT",     "HAVING",
                                            "WINDOW", "UNION", "EXCEPT", "INTERSECT", "VALUES",
                                            "SELECT", "ON",    "USING"};
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    // The parenthesis depth at which each open FROM list began.
    std::vector<int> fromDepth;
    int depth = 0;
    auto isName = [](const SqlTokens::Token& t) {
        return t.kind == SqlTokens::Kind::Word || t.kind == SqlTokens::Kind::QuotedName ||
               t.kind == SqlTokens::Kind::String;
    };
    // Looks ahead from the given token without moving the main loop. Anything but a name, such as
    // the parenthesis of a subquery, is ignored here, and the loop finds the subquery's own FROM
    // when it gets there.
    auto takeName = [&](size_t at) {
        if (at >= tokens.size() || !isName(*tokens[at]))
            return;
        // schema.table: the table.
        if (at + 2 < tokens.size() && tokens[at + 1]->text == "." && isName(*tokens[at + 2]))
            at += 2;
        // A table-valued function is not a table.
        if (at + 1 < tokens.size() && tokens[at + 1]->text == "(")
            return;
        std::string name = SqlTokens::NameOf(*tokens[at]);
        // Repeats are dropped regardless of ASCII case, and the first spelling is kept.
        if (seen.insert(AsciiFold(name)).second)
            out.push_back(std::move(name));
    };
    // For SELECT a, b FROM t, u WHERE f(c, d) this yields t and u: the first comma comes before
    // any list, and WHERE has closed the list before the last one. Names defined in a WITH clause
    // can come out too; ReadSchema drops those that match no box.
    for (++i; i < tokens.size(); ++i) {
        const SqlTokens::Token& t = *tokens[i];
        if (t.text == "(") {
            ++depth;
        } else if (t.text == ")") {
            --depth;
            // Lists opened inside the parenthesis end with it, so a comma after a subquery belongs
            // to the outer list again.
            while (!fromDepth.empty() && fromDepth.back() > depth)
                fromDepth.pop_back();
        } else if (SqlTokens::IsKeyword(t, "FROM") || SqlTokens::IsKeyword(t, "JOIN")) {
            // ON or USING closes the list, and a further JOIN at the same depth opens it again. If
            // the list is still open, it is not pushed twice.
            if (fromDepth.empty() || fromDepth.back() != depth)
                fromDepth.push_back(depth);
            takeName(i + 1);
        } else if (t.text == "," && !fromDepth.empty() && fromDepth.back() == depth) {
            takeName(i + 1);
        } else if (t.kind == SqlTokens::Kind::Word && !fromDepth.empty() &&
                   fromDepth.back() == depth) {
            for (const char* end : kListEnds)
                if (SqlTokens::IsKeyword(t, end)) {
                    fromDepth.pop_back();
                    break;
                }
        }
    }
    return out;
}

std::optional<Schema> ReadSchema(DatabaseController& db, const std::vector<DBObjectPtr>& objects,
                                 const std::function<bool(size_t, size_t)>& progress) {
    std::unordered_set<std::string> shadows;
    if (auto names = db.ShadowTableNames())
        for (const std::string& n : *names)
            shadows.insert(AsciiFold(n));
    // Plain pointers into objects, which must stay alive during the whole read, yields included.
    // An object's place here is also its box's index.
    std::vector<const DBObject*> shown;
    for (const DBObjectPtr& o : objects) {
        if (!o || !(o->IsTable() || o->IsView()))
            continue;
        const std::string folded = AsciiFold(o->Name);
        if (folded.rfind("sqlite_", 0) == 0 || shadows.count(folded))
            continue;
        shown.push_back(o.get());
    }
    Schema schema;
    schema.boxes.resize(shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        schema.boxes[i].name = shown[i]->Name;
        schema.boxes[i].isView = shown[i]->IsView();
    }
    std::vector<RawKey> keys;
    // A chunk's statements fail as a whole when one object cannot be read
    // (a view that no longer compiles): then each is read alone, and one that
    // still fails shows without columns.
    constexpr size_t kChunk = 64;
    auto readRange = [&](size_t from, size_t to) {
        const std::string names = JsonArray(shown, from, to);
        // Rows are gathered aside and moved into the schema once both statements have succeeded.
        // Otherwise the retry object by object would add some columns twice.
        std::vector<std::pair<size_t, Column>> columns;
        std::vector<RawKey> found;
        const bool ok =
            ReadChunk(db, kColumnsSql, names,
                      [&](RecordSet& rs) {
                          Column c;
                          c.name = rs.IdxField(2).StringValue();
                          c.type = rs.IdxField(3).StringValue();
                          c.primaryKey = rs.IdxField(4).Int64Value() > 0;
                          // The key counts within the chunk, so from is added: key 3 in the chunk
                          // that starts at 64 is box 67.
                          columns.emplace_back(from + size_t(rs.IdxField(1).Int64Value()), c);
                      }) &&
            ReadChunk(db, kKeysSql, names, [&](RecordSet& rs) {
                const size_t child = from + size_t(rs.IdxField(1).Int64Value());
                const int64_t id = rs.IdxField(2).Int64Value();
                // A new child or id starts a new key. Further rows with the same pair are more
                // columns of the same key.
                if (found.empty() || found.back().child != child || found.back().id != id)
                    found.push_back({child, id, rs.IdxField(3).StringValue(), {}, {}});
                found.back().from.push_back(rs.IdxField(4).StringValue());
                found.back().to.push_back(rs.IdxField(5).IsNull() ? std::string()
                                                                  : rs.IdxField(5).StringValue());
            });
        if (!ok)
            return false;
        for (auto& [box, c] : columns)
            schema.boxes[box].columns.push_back(std::move(c));
        for (RawKey& k : found)
            keys.push_back(std::move(k));
        return true;
    };
    for (size_t from = 0; from < shown.size(); from += kChunk) {
        const size_t to = std::min(shown.size(), from + kChunk);
        if (!readRange(from, to)) {
            // A lost connection ends the read with no schema, as retrying would fail for each
            // object.
            if (!db.IsConnected())
                return std::nullopt;
            for (size_t one = from; one < to; ++one) {
                // The result is ignored on purpose: an object that fails alone keeps its box
                // without columns, and the others are still read.
                readRange(one, one + 1);
                Cooperative::YieldPoint();
            }
        }
        // A callback that returns false cancels the read, and nothing of what was read is
        // returned.
        if (progress && !progress(to, shown.size()))
            return std::nullopt;
        Cooperative::YieldPoint();
    }
    std::unordered_map<std::string, int> byName;
    for (size_t i = 0; i < schema.boxes.size(); ++i)
        byName.emplace(AsciiFold(schema.boxes[i].name), int(i));
    auto find = [&](const std::string& name) {
        auto it = byName.find(AsciiFold(name));
        return it == byName.end() ? -1 : it->second;
    };
    for (const RawKey& k : keys) {
        Link link;
        link.child = int(k.child);
        link.parent = find(k.parent);
        // The parent is not among the boxes, for instance a missing or filtered table. The key
        // gives no link, and its columns are not marked as foreign.
        if (link.parent < 0)
            continue;
        Box& child = schema.boxes[k.child];
        const Box& parent = schema.boxes[size_t(link.parent)];
        std::vector<int> parentPk;
        for (size_t c = 0; c < parent.columns.size(); ++c)
            if (parent.columns[c].primaryKey)
                parentPk.push_back(int(c));
        // Names that match no column are skipped on either side separately, so the two lists of a
        // link can differ in length or be empty.
        for (size_t c = 0; c < k.from.size(); ++c) {
            const int from = ColumnNamed(child, k.from[c]);
            if (from >= 0) {
                child.columns[size_t(from)].foreignKey = true;
                link.childColumns.push_back(from);
            }
            // An empty name stands for the parent's primary key: the first column of the key pairs
            // with its first key column, the second with the second. Beyond the last one nothing
            // is added.
            int to = k.to[c].empty() ? (c < parentPk.size() ? parentPk[c] : -1)
                                     : ColumnNamed(parent, k.to[c]);
            if (to >= 0)
                link.parentColumns.push_back(to);
        }
        schema.links.push_back(std::move(link));
        Cooperative::YieldPoint();
    }
    for (size_t v = 0; v < shown.size(); ++v) {
        if (!shown[v]->IsView())
            continue;
        for (const std::string& source : ViewSources(shown[v]->SQL)) {
            const int parent = find(source);
            // A name that matches no box is dropped, and so is the view's own name, which would
            // link it to itself.
            if (parent >= 0 && parent != int(v)) {
                Link link;
                link.child = int(v);
                link.parent = parent;
                link.viewRead = true;
                schema.links.push_back(std::move(link));
            }
        }
        Cooperative::YieldPoint();
    }
    return schema;
}

Schema Subset(const Schema& schema, const std::vector<bool>& keep, std::vector<int>* oldIndex) {
    Schema out;
    // From old index to new, -1 for a box that is dropped. Keeping boxes 1 and 2 of three makes
    // them 0 and 1, and oldIndex then holds 1 and 2 for the way back.
    std::vector<int> newIndex(schema.boxes.size(), -1);
    if (oldIndex)
        oldIndex->clear();
    for (size_t i = 0; i < schema.boxes.size(); ++i)
        if (i < keep.size() && keep[i]) {
            newIndex[i] = int(out.boxes.size());
            out.boxes.push_back(schema.boxes[i]);
            if (oldIndex)
                oldIndex->push_back(int(i));
        }
    // A link stays only when both of its boxes do. The links keep their order, which Layout needs
    // to match bends to them.
    for (const Link& l : schema.links)
        if (newIndex[size_t(l.child)] >= 0 && newIndex[size_t(l.parent)] >= 0) {
            Link copy = l;
            copy.child = newIndex[size_t(l.child)];
            copy.parent = newIndex[size_t(l.parent)];
            out.links.push_back(std::move(copy));
        }
    return out;
}

// The result fits Subset's keep. It covers the box and those one link away in either direction; an
// index out of range keeps no box at all.
std::vector<bool> Neighbourhood(const Schema& schema, int box) {
    std::vector<bool> keep(schema.boxes.size(), false);
    if (box < 0 || size_t(box) >= keep.size())
        return keep;
    keep[size_t(box)] = true;
    for (const Link& l : schema.links) {
        if (l.child == box)
            keep[size_t(l.parent)] = true;
        if (l.parent == box)
            keep[size_t(l.child)] = true;
    }
    return keep;
}

} // namespace Diagram
