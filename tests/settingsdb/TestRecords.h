#pragma once
// Record classes of the tests' own, on tables that the tests create.
#include "settingsdb/DBObject.h"
#include "settingsdb/SettingsRecords.h"

// Declares a time-stamp column.
class Memo : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info =
            Vantor::ClassInfo::Of<Memo>("Memo", {{"TimeStamp", "Modified"}});
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

// Declares empty attributes.
class Blank : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info =
            Vantor::ClassInfo::Of<Blank>("Blank", {{"PrimaryKey", ""}, {"TimeStamp", ""}});
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

// A parent and its children: Box rows refer to a Shelf through ShelfID.
class Shelf : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info = Vantor::ClassInfo::Of<Shelf>("Shelf");
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

class Box : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info = Vantor::ClassInfo::Of<Box>("Box");
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

// A plural table name, with a time-stamp column read by Deserialize.
class Categories : public Vantor::DBObject {
public:
    using DBObject::DBObject;
    static const Vantor::ClassInfo& TypeInfo() {
        static const Vantor::ClassInfo info = Vantor::ClassInfo::Of<Categories>("Categories");
        return info;
    }
    const Vantor::ClassInfo& ClassType() const override { return TypeInfo(); }
};

// A Tab that shows its dirty flag and the value writer.
class TabProbe : public Tab {
public:
    using Tab::Tab;
    bool Dirty() const { return mIsDirty; }
    static std::string Sql(const Variant& v) { return SqlValue(v); }
};
