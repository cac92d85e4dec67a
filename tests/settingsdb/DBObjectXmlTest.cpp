/*
 * Checks how records are written to XML and read back into a real SQLite settings database. A test
 * starts with Categories rows 12 and 13 and an empty log. Apply parses text and hands the root
 * element to Deserialize, whose exceptions reach the test. The outcome is judged by NameOf, which
 * reads the stored row, and by Writes, which counts the logged statements other than SELECTs.
 */
#include "SettingsDbFixture.h"
#include "TestRecords.h"

#include "settingsdb/VantorExceptions.h"

using Vantor::DBObject;
using Vantor::DBObjectPtr;

namespace {

// A table name with a blank: no XML element can bear it.
class Spaced : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info = Vantor::ClassInfo::Of<Spaced>("Bad Name");
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

class XmlTest : public SettingsDbTest {
protected:
    // The base SetUp must run first: it replaces the factory, so a class registered earlier would
    // be lost, and it sets the folder that ConnectSettings writes to.
    void SetUp() override {
        SettingsDbTest::SetUp();
        mConn = ConnectSettings();
        // Name stands before ID here, so a key that comes first in the XML was moved there. The
        // timestamp column has no type, so SQLite keeps 100 as a number and '100.5' as text.
        ASSERT_TRUE(mConn->SQLExecute(
            "CREATE TABLE Categories (Name TEXT, ID INTEGER PRIMARY KEY, timestamp)"));
        ASSERT_TRUE(mConn->SQLExecute("INSERT INTO Categories (ID, Name, timestamp) VALUES "
                                      "(12, 'twelve', 100), (13, 'thirteen', '100.5')"));
        ASSERT_TRUE(mConn->SQLExecute("CREATE TABLE [Bad Name] (ID INTEGER PRIMARY KEY)"));
        DBObject::Factory->AddClassToMap(Categories::TypeInfo());
        mConn->ClearLog();
    }

    // Deserializes the document text into the Categories table.
    void Apply(const std::string& xml) {
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadXml(xml)) << doc.ErrorMessage();
        DBObject::New<Categories>()->Deserialize(doc.DocumentElement());
    }

    // Reads through the raw connection, whose statements do not enter the log, so a call leaves
    // the count of Writes unchanged.
    std::string NameOf(int64_t id) {
        RecordSetPtr rs = mConn->ConnectionForTesting()->SQLSelect(
            "SELECT Name FROM Categories WHERE ID = " + std::to_string(id));
        return rs && !rs->IsEOF() ? rs->IdxField(1).StringValue() : "(none)";
    }

    size_t Writes() const {
        size_t n = 0;
        for (const Vantor::SQLLog& entry : mConn->Log())
            n += entry.SQL.rfind("SELECT", 0) != 0;
        return n;
    }

    Vantor::DBConnectionPtr mConn;
};

const XmlWriteOptions kCompact = [] {
    XmlWriteOptions o;
    o.Declaration = false;
    o.Indented = false;
    o.FinalLineEnd = false;
    return o;
}();

} // namespace

TEST_F(XmlTest, SerializeWritesTheKeyFirstThenEachColumn) {
    auto category = DBObject::ById<Categories>(12);
    std::shared_ptr<XmlDocument> doc;
    // doc goes in null: Serialize creates the document, and without a parent the record becomes
    // its root. The element is named Category although the table is Categories.
    XmlNode element = category->Serialize(XmlNode(), doc);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(doc->DocumentElement(), element);
    EXPECT_EQ("<Category><ID>12</ID><Name>twelve</Name><timestamp>100</timestamp></Category>",
              doc->ToString(kCompact));

    // A list: a collection named after the table, one element per record.
    for (const char* path : {"/a.db", "/b & c.db"}) {
        auto info = DBObject::New<DatabaseInfo>();
        info->Operator_Lookup("FullPath", Variant(path));
        ASSERT_TRUE(info->Save());
    }
    std::vector<DBObjectPtr> infos = DBObject::New<DatabaseInfo>()->GetAll("", "");
    std::shared_ptr<XmlDocument> listDoc;
    // Here collection and record bear the same name. Columns that were not set come out as empty
    // elements, and the & in the path is escaped.
    XmlNode collection = DBObject::Serialize(infos, XmlNode(), listDoc);
    EXPECT_EQ("DatabaseInfo", collection.Name());
    EXPECT_EQ("<DatabaseInfo><DatabaseInfo><ID>1</ID><FullPath>/a.db</FullPath><Name></Name>"
              "<SaveInfo></SaveInfo><LastAccessedTimestamp></LastAccessedTimestamp></DatabaseInfo>"
              "<DatabaseInfo><ID>2</ID><FullPath>/b &amp; c.db</FullPath><Name></Name>"
              "<SaveInfo></SaveInfo><LastAccessedTimestamp></LastAccessedTimestamp></DatabaseInfo>"
              "</DatabaseInfo>",
              listDoc->ToString(kCompact));

    // Under a given parent, in a given document.
    auto tab = DBObject::New<Tab>();
    XmlNode under = DBObject::Serialize({tab}, collection, listDoc);
    EXPECT_EQ(collection, under.Parent());
    EXPECT_EQ("Tab", under.FirstChildElement().Name());

    // Nothing to write: no document, nothing appended.
    std::shared_ptr<XmlDocument> none;
    EXPECT_TRUE(DBObject::Serialize({}, XmlNode(), none).IsNull());
    EXPECT_EQ(nullptr, none);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(XmlTest, ANameThatCannotBeAnElementIsShownAndNothingIsWritten) {
    std::shared_ptr<XmlDocument> doc;
    EXPECT_TRUE(DBObject::New<Spaced>()->Serialize(XmlNode(), doc).IsNull());
    ASSERT_EQ(1u, Shown().size());
    EXPECT_EQ("'Bad Name' is not a valid XML element name.", Shown()[0]);
    // Unlike the empty list, this case does create a document, which then stays without a root.
    EXPECT_TRUE(doc->DocumentElement().IsNull());
}

TEST_F(XmlTest, ReadingBackWhatWasWrittenChangesNothingWithoutATimeStamp) {
    for (const char* name : {"one", "two"}) {
        auto tab = DBObject::New<Tab>();
        tab->Operator_Lookup("TabName", Variant(name));
        ASSERT_TRUE(tab->Save());
    }
    std::shared_ptr<XmlDocument> doc;
    DBObject::Serialize(DBObject::New<Tab>()->GetAll("", ""), XmlNode(), doc);
    XmlDocument reread;
    ASSERT_TRUE(reread.LoadXml(doc->ToString()));
    // The two saves were logged too, so the log is cleared before the read is measured.
    mConn->ClearLog();
    DBObject::New<Tab>()->Deserialize(reread.DocumentElement());
    EXPECT_EQ(0u, Writes());
    DBObject::New<Tab>()->Deserialize(XmlNode());
}

TEST_F(XmlTest, AnElementReplacesTheRowOnlyWhenItsTimeStampIsNewer) {
    // Equal is not newer: 100 against 100 leaves row 12 alone, and 100.25 is below the stored
    // 100.5.
    Apply("<Categories>"
          "<Category><ID>12</ID><Name>same</Name><timestamp>100</timestamp></Category>"
          "<Category><ID>13</ID><Name>older</Name><timestamp>100.25</timestamp></Category>"
          "</Categories>");
    EXPECT_EQ("twelve", NameOf(12));
    EXPECT_EQ("thirteen", NameOf(13));
    EXPECT_EQ(0u, Writes());

    // Key and time stamp carry over from one element to the next. 12.9 is cut to 12 and 150 beats
    // 100; the second element reuses key 12, and 151 beats 150; the third has no stamp of its own
    // and goes in under 151. That makes three writes.
    Apply("<Categories>"
          "<Category><ID>12.9</ID><Name>newer</Name><timestamp>150</timestamp></Category>"
          "<Category><Name>no key, so 12 again</Name><timestamp>151</timestamp></Category>"
          "<Category><ID>40</ID><Name>new row</Name></Category>"
          "</Categories>");
    EXPECT_EQ("no key, so 12 again", NameOf(12));
    EXPECT_EQ("(none)", NameOf(40));  // inserted under a number of the engine's
    EXPECT_EQ("new row", NameOf(14)); // applied under the time stamp carried over
    EXPECT_EQ(3u, Writes());
    EXPECT_EQ(151, Count(*mConn, "SELECT timestamp FROM Categories WHERE ID = 12"));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(XmlTest, OutsideElementNamesAreCheckedBeforeAnythingIsWritten) {
    std::string message;
    // The element for row 12 is valid and newer, 900 against 100, yet it must not be written, as
    // Name2 in the second element stops the whole document. If nothing is thrown, message stays
    // empty and the comparison fails.
    try {
        Apply("<Categories>"
              "<Category><ID>12</ID><Name>x</Name><timestamp>900</timestamp></Category>"
              "<Category><ID>13</ID><Name>y</Name><Name2>z</Name2><timestamp>900</timestamp>"
              "</Category></Categories>");
    } catch (const Vantor::ColumnNotFoundException& e) {
        message = e.Message;
    }
    EXPECT_EQ("There is no column named 'Name2' on table 'Categories'.", message);
    EXPECT_EQ("twelve", NameOf(12));
    EXPECT_EQ(0u, Writes());

    // A key element with no value at all.
    EXPECT_THROW(Apply("<C><Category><ID/><timestamp>900</timestamp></Category></C>"),
                 NilObjectException);
    // An empty key text reads as 0: a new row.
    XmlDocument doc;
    // Built node by node because an empty ID element in parsed text has no text child, which is
    // the case that throws above. The root name C is accepted here as Categories is in the other
    // tests.
    XmlNode root = doc.CreateDocumentElement("C");
    XmlNode record = root.AppendElement("Category");
    record.AppendElement("ID").AppendText("");
    record.AppendElement("Name").AppendText("from empty key");
    record.AppendElement("timestamp").AppendText("5");
    DBObject::New<Categories>()->Deserialize(root);
    EXPECT_EQ("from empty key", NameOf(14));
}
