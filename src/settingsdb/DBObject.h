#pragma once
// Vantor::DBObject: the base of the record layer's records.
//
// One object stands for one row of the table named after the object's
// class, on a Vantor::DBConnection (the given one, else the Default). The
// row's values live in the column dictionary mColumn, keyed by column name
// in the table's column order. Save inserts a new row or updates a changed
// one; the finders make one record per matching row through the class
// factory; the identity cache sCache hands out one object per table and id
// through Create.
//
// Construction is two-phase, because the constructors need the subclass's
// answers (TableName, PrimaryKey) that a C++ constructor cannot ask for:
// New, ById, ByKey and ByColumn make the object and then run the matching
// Constructor operation on it. A record class derives from DBObject, says
// `using DBObject::DBObject;`, and answers ClassType with its ClassInfo.
//
// Values reach SQL only through SqlValue, which quotes texts with their
// quotes doubled. Table and column names enter statements bare: they come
// from the record classes and the table's schema, and Deserialize checks
// the element names of an outside document against the table's columns.
#include "platform/Dictionary.h"
#include "platform/Variant.h"
#include "platform/Xml.h"
#include "settingsdb/ClassInfo.h"
#include "settingsdb/DBConnection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantor {

class DBObjectFactory;

class DBObject : public Object {
protected:
    // Only DBObject's creation functions can make a record.
    class Passkey {
        Passkey() = default;
        friend class DBObject;
    };

public:
    explicit DBObject(Passkey) {}
    ~DBObject() override = default;
    DBObject(const DBObject&) = delete;
    DBObject& operator=(const DBObject&) = delete;

    // The type information of the record's run-time class.
    virtual const ClassInfo& ClassType() const = 0;
    const char* ClassName() const override { return ClassType().Name.c_str(); }

    // A new row with one empty-text entry per column of the table. Raises
    // DatabaseNotConnectedException or TableNotFoundException.
    template <class T> static std::shared_ptr<T> New(const DBConnectionPtr& conn = nullptr);
    // The row whose key is id; a new record holding that id when none is.
    template <class T>
    static std::shared_ptr<T> ById(int64_t id, const DBConnectionPtr& conn = nullptr);
    // The row whose key equals the text key.
    template <class T>
    static std::shared_ptr<T> ByKey(const std::string& key, const DBConnectionPtr& conn = nullptr);
    // The first row whose column equals the value; a new, clean record when
    // none does. Raises ColumnNotFoundException for a column the table lacks.
    template <class T>
    static std::shared_ptr<T> ByColumn(const std::string& column, const std::string& value,
                                       const DBConnectionPtr& conn = nullptr);

    // The class registry through which records are made from a class name.
    static inline std::shared_ptr<DBObjectFactory> Factory;

    // The record of class `name` with key id, through the identity cache.
    static DBObjectPtr Create(const std::string& name, int64_t id, const DBConnectionPtr& conn);
    // Deletes the rows whose column holds id. False, with nothing run, for an
    // id below 1; a failing statement is shown in a message box.
    static bool Delete(const std::string& table, const std::string& column, int64_t id,
                       const DBConnectionPtr& conn);
    // Deletes the rows of the table marked deleted = 1, on the Default.
    static bool Cleanup(const std::string& table);
    // Writes the records as one collection element named after the first
    // record's table; none for an empty list. A document is made into doc
    // when none is given.
    static XmlNode Serialize(const std::vector<DBObjectPtr>& records, XmlNode parent,
                             std::shared_ptr<XmlDocument>& doc);

    // The records of the child table (the singular of tableName) whose
    // column named after this table + "ID" holds this record's ID.
    virtual std::vector<DBObjectPtr> Children(const std::string& tableName);
    virtual std::vector<std::string> ColumnNames() const;
    // Applies the record elements below node to the table, each only when
    // its "timestamp" is newer than the stored one. Element names that are
    // not columns of the table raise ColumnNotFoundException before
    // anything is written.
    virtual void Deserialize(XmlNode node);
    // A new, unsaved record of the same class with this one's values except
    // the key.
    virtual DBObjectPtr Duplicate();
    // One record per row matching where (SQL, may be empty) in orderBy's
    // order. Raises InvalidSQLException when the database rejects it.
    virtual std::vector<DBObjectPtr> GetAll(const std::string& where, const std::string& orderBy);
    // The column's value, or the empty text when there is no such column.
    virtual Variant GetColumn(const std::string& name) const;
    virtual bool HasColumn(const std::string& name) const;
    // By-name read: the column, else the related record named by the key
    // column name + "ID", else ColumnNotFoundException.
    virtual Variant Operator_Lookup(const std::string& name);
    // By-name write: stores a changed value; ColumnNotFoundException for a
    // name that is not a column.
    virtual void Operator_Lookup(const std::string& name, const Variant& value);
    // What Parent gives; the flag has no effect. (Named apart from the
    // write form so that assigning a Boolean can never land here.)
    virtual DBObjectPtr Operator_LookupRecord(const std::string& name, bool flag);
    // The record of class `name` whose key this one holds in name + "ID".
    virtual DBObjectPtr Parent(const std::string& name);
    // Inserts or updates the row when something changed. False, after a
    // message box, when the statement fails.
    virtual bool Save();
    // Writes the record as an element: the key first, then each column.
    virtual XmlNode Serialize(XmlNode parent, std::shared_ptr<XmlDocument>& doc);
    // Stores a changed value, adding the column when it is absent.
    virtual void SetColumn(const std::string& name, const Variant& value);
    virtual std::string TableName() const;

    // The file name of the connection's database file, or the empty text.
    std::string DatabaseName() const;
    bool IsNew() const { return mIsNew; }
    // The key column: the class attribute "PrimaryKey", else "ID".
    std::string PrimaryKey() const;

    // Test seam: forgets every cached record.
    static void ClearCacheForTesting() { sCache.clear(); }
    // Forgets every record handed out, as when the file they came from is
    // replaced.
    static void ClearCache() { sCache.clear(); }

protected:
    // The four constructors, run by the creation functions above.
    virtual void Constructor(const DBConnectionPtr& conn);
    virtual void Constructor(int64_t id, const DBConnectionPtr& conn);
    virtual void Constructor(const std::string& key, const DBConnectionPtr& conn);
    virtual void Constructor(const std::string& column, const std::string& value,
                             const DBConnectionPtr& conn);

    // The text of an SQL literal for one value.
    static std::string SqlValue(const Variant& value);

    Dictionary mColumn;
    DBConnectionPtr mDatabaseConnection;
    bool mIsDirty = false;

private:
    // The column that Save fills with the time: the class attribute
    // "TimeStamp", else "n/a" (no column).
    std::string TimeStamp() const;
    std::string SingularizeName() const;
    void PopulateDictionary(const RecordSetPtr& rs);
    void StartConstruction(const DBConnectionPtr& conn);
    // Runs a lookup select and fills the record from its first row. A null
    // key means the by-column form, which takes the key from the row.
    void LoadRow(const std::string& sql, const Variant* key, const std::string& column);
    DBObjectPtr MakeRelated(const std::string& className, int64_t key) const;
    std::string FindAttribute(const std::string& name, bool& found) const;

    bool mIsNew = false;
    mutable std::string mPrimaryKey;
    bool mPrimaryKeyIsString = false;
    mutable std::string mTableName;
    mutable std::string mTimeStamp;

    // Table name + key digits to record. Entries live until the process ends.
    static inline std::unordered_map<std::string, DBObjectPtr> sCache;
};

template <class T> std::shared_ptr<T> DBObject::New(const DBConnectionPtr& conn) {
    auto record = std::make_shared<T>(Passkey());
    static_cast<DBObject&>(*record).Constructor(conn);
    return record;
}

template <class T> std::shared_ptr<T> DBObject::ById(int64_t id, const DBConnectionPtr& conn) {
    auto record = std::make_shared<T>(Passkey());
    static_cast<DBObject&>(*record).Constructor(id, conn);
    return record;
}

template <class T>
std::shared_ptr<T> DBObject::ByKey(const std::string& key, const DBConnectionPtr& conn) {
    auto record = std::make_shared<T>(Passkey());
    static_cast<DBObject&>(*record).Constructor(key, conn);
    return record;
}

template <class T>
std::shared_ptr<T> DBObject::ByColumn(const std::string& column, const std::string& value,
                                      const DBConnectionPtr& conn) {
    auto record = std::make_shared<T>(Passkey());
    static_cast<DBObject&>(*record).Constructor(column, value, conn);
    return record;
}

template <class T>
ClassInfo ClassInfo::Of(std::string name,
                        std::vector<std::pair<std::string, std::string>> attributes) {
    ClassInfo info;
    info.Name = std::move(name);
    info.Attributes = std::move(attributes);
    info.Constructors = {
        {1,
         [](int64_t, const DBConnectionPtr& conn) -> DBObjectPtr {
             return DBObject::New<T>(conn);
         }},
        {2,
         [](int64_t id, const DBConnectionPtr& conn) -> DBObjectPtr {
             return DBObject::ById<T>(id, conn);
         }},
    };
    return info;
}

} // namespace Vantor
