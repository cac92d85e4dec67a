/*
 * Builds the message texts of the record layer's errors, mostly from the table and database names
 * the record itself reports.
 */
#include "settingsdb/VantorExceptions.h"

#include "settingsdb/DBObject.h"

namespace Vantor {

ColumnNotFoundException::ColumnNotFoundException(const DBObject& record, const std::string& column)
    : RuntimeException("There is no column named '" + column + "' on table '" + record.TableName() +
                       "'.") {}

TableNotFoundException::TableNotFoundException(const DBObject& record)
    : RuntimeException("There is no table named '" + record.TableName() + "' in database '" +
                       record.DatabaseName() + "'.") {}

// Names the table alone, as there may be no database to name.
DatabaseNotConnectedException::DatabaseNotConnectedException(const DBObject& record)
    : RuntimeException("Table '" + record.TableName() + "' does not have a DBConnection.") {}

// The message is fixed text; the SQL is reachable only through Statement.
InvalidSQLException::InvalidSQLException(const std::string& statement)
    : RuntimeException("The database could not process the submitted SQL."), Statement(statement) {}

} // namespace Vantor
