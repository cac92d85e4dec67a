// XML serialisation of records: a collection element named after the table,
// one element per record named by the table's singular, and in it the key
// element first and then one element per column, each holding one text
// node. Only the document object model is touched; turning it into text and
// back is the caller's business.
#include "settingsdb/DBObject.h"

#include "platform/Exceptions.h"
#include "platform/NumberText.h"
#include "platform/Text.h"
#include "platform/Yield.h"
#include "settingsdb/DBObjectFactory.h"
#include "settingsdb/Messages.h"
#include "settingsdb/VantorExceptions.h"

#include <cmath>
#include <limits>
#include <set>

namespace Vantor {

namespace {

// Whether the text can name an XML element. Bytes of 0x80 and above are
// taken as parts of non-ASCII letters, which XML names allow.
bool IsXmlName(const std::string& name) {
    if (name.empty())
        return false;
    auto startChar = [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
               c >= 0x80;
    };
    if (!startChar(name[0]))
        return false;
    for (unsigned char c : name) {
        if (!startChar(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.')
            return false;
    }
    return true;
}

// Stands in for the DOM's error on a bad name: shown, and building stops.
bool CheckName(const std::string& name) {
    if (IsXmlName(name))
        return true;
    Vantor::ShowMessage("'" + name + "' is not a valid XML element name.");
    return false;
}

// The number at the start of a text ("." as decimal mark in every locale);
// 0 when the text does not start with one.
double LeadingNumber(const std::string& text) {
    double d = 0;
    NumberText::Parse(text, d, true);
    return d;
}

double StoredNumber(const Variant& value) {
    if (value.IsNumeric())
        return value.DoubleValue();
    if (value.GetType() == Variant::Type::String)
        return LeadingNumber(value.StringValue());
    return 0;
}

std::string FirstChildText(const XmlNode& field) {
    XmlNode first = field.FirstChild();
    return first ? first.Value() : std::string();
}

} // namespace

XmlNode DBObject::Serialize(XmlNode parent, std::shared_ptr<XmlDocument>& doc) {
    if (!doc && parent.IsNull())
        doc = std::make_shared<XmlDocument>();
    const std::string name = SingularizeName();
    if (!CheckName(name))
        return XmlNode();
    XmlNode element = parent ? parent.AppendElement(name) : doc->CreateDocumentElement(name);

    const std::string key = PrimaryKey();
    if (!CheckName(key))
        return element;
    element.AppendElement(key).AppendText(GetColumn(key).StringValue());
    for (const std::string& column : ColumnNames()) {
        if (Text::EqualsIgnoreCase(column, key))
            continue;
        if (!CheckName(column))
            return element;
        element.AppendElement(column).AppendText(GetColumn(column).StringValue());
        Cooperative::YieldPoint();
    }
    return element;
}

XmlNode DBObject::Serialize(const std::vector<DBObjectPtr>& records, XmlNode parent,
                            std::shared_ptr<XmlDocument>& doc) {
    if (records.empty())
        return XmlNode();
    if (!records.front())
        throw NilObjectException();
    if (!doc && parent.IsNull())
        doc = std::make_shared<XmlDocument>();
    const std::string name = records.front()->TableName();
    if (!CheckName(name))
        return XmlNode();
    XmlNode collection = parent ? parent.AppendElement(name) : doc->CreateDocumentElement(name);
    for (const DBObjectPtr& record : records) {
        if (!record)
            throw NilObjectException();
        record->Serialize(collection, doc);
        Cooperative::YieldPoint();
    }
    return collection;
}

void DBObject::Deserialize(XmlNode node) {
    if (!node)
        return;
    const std::string table = TableName();
    const std::string key = PrimaryKey();

    // Element names become column names in the statements that Save builds,
    // so every one must be a column of the table before anything is written.
    if (!mDatabaseConnection || !mDatabaseConnection->HasDatabase())
        throw DatabaseNotConnectedException(*this);
    const std::vector<std::string> names = mDatabaseConnection->ColumnNames(table);
    if (names.empty())
        throw TableNotFoundException(*this);
    std::set<std::string> columns;
    for (const std::string& name : names)
        columns.insert(Text::FoldCase(name));
    for (XmlNode e = node.FirstChildElement(); e; e = e.NextSiblingElement()) {
        for (XmlNode f = e.FirstChildElement(); f; f = f.NextSiblingElement()) {
            if (!columns.count(Text::FoldCase(f.Name())))
                throw ColumnNotFoundException(*this, f.Name());
        }
        Cooperative::YieldPoint();
    }

    // Key and time stamp carry over to a record element that lacks them.
    int64_t k = 0;
    double t = 0;
    for (XmlNode e = node.FirstChildElement(); e; e = e.NextSiblingElement()) {
        for (XmlNode f = e.FirstChildElement(); f; f = f.NextSiblingElement()) {
            if (Text::EqualsIgnoreCase(f.Name(), "timestamp")) {
                t = LeadingNumber(FirstChildText(f));
            } else if (Text::EqualsIgnoreCase(f.Name(), key)) {
                XmlNode value = f.FirstChild();
                if (!value)
                    throw NilObjectException("The key element '" + key + "' holds no value.");
                k = ClampToInt64(LeadingNumber(value.Value()));
            }
            Cooperative::YieldPoint();
        }

        DBObjectPtr record =
            Factory ? Factory->CreateNewInstance(table, k, mDatabaseConnection) : nullptr;
        if (!record)
            throw NilObjectException("No record class named '" + table + "' is registered.");
        double stored = StoredNumber(record->GetColumn("timestamp"));
        if (t > stored) {
            // The key selected the row; it is not a value to write, so a key
            // text such as "12.9" still updates row 12.
            for (XmlNode f = e.FirstChildElement(); f; f = f.NextSiblingElement()) {
                if (!Text::EqualsIgnoreCase(f.Name(), key))
                    record->SetColumn(f.Name(), Variant(FirstChildText(f)));
                Cooperative::YieldPoint();
            }
            record->Save();
        }
        Cooperative::YieldPoint();
    }
}

} // namespace Vantor
