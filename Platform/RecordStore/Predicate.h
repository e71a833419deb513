#pragma once

#include "Platform/RecordStore/Entity.h"
#include "Platform/RecordStore/FetchDescriptor.h"

#include <string>
#include <vector>

class Record;
class SqliteStatement;

// A fetch's conditions (joined with AND) for the store and for records in memory. Both read a
// condition alike, so that fetches laying pending changes over the store select what SQLite would.
namespace Predicate {

// " WHERE …", or nothing for no conditions. The SQL is assembled only from the schema's own column
// names; every value is a parameter.
std::string whereClause(const EntityDescription& entity, const std::vector<Condition>& predicate);
// Binds the values of whereClause's parameters from `parameter` on; returns the next free one.
int bind(SqliteStatement& stmt, const std::vector<Condition>& predicate, int parameter = 1);
// The predicate evaluated on a record's values in memory, as SQLite would: a comparison with NULL is never true.
bool matches(const EntityDescription& entity, const Record& record, const std::vector<Condition>& predicate);

} // namespace Predicate
