#pragma once
// The record layer's programming errors. Each one builds its message from the
// record it concerns when it is made; none can be made without its arguments.
// Ordinary database failures are not exceptions: Save and Delete report them
// in a message box and return False.
#include "platform/Exceptions.h"

#include <string>

namespace Vantor {

class DBObject;

// A column that the record does not have.
class ColumnNotFoundException : public RuntimeException {
public:
    ColumnNotFoundException(const DBObject& record, const std::string& column);
    const char* ClassName() const override { return "Vantor.ColumnNotFoundException"; }
};

// The record's table is not in its database.
class TableNotFoundException : public RuntimeException {
public:
    explicit TableNotFoundException(const DBObject& record);
    const char* ClassName() const override { return "Vantor.TableNotFoundException"; }
};

// The record has no connection, or its connection no database.
class DatabaseNotConnectedException : public RuntimeException {
public:
    explicit DatabaseNotConnectedException(const DBObject& record);
    const char* ClassName() const override { return "Vantor.DatabaseNotConnectedException"; }
};

// The database rejected a select. The statement is kept for a debugger's
// eyes but is not part of the message.
class InvalidSQLException : public RuntimeException {
public:
    explicit InvalidSQLException(const std::string& statement);
    const char* ClassName() const override { return "Vantor.InvalidSQLException"; }
    std::string Statement;
};

} // namespace Vantor
