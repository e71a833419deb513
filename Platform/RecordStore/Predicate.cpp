/*
 * Turns one list of conditions into two equivalent filters: SQL text with parameters for the
 * store, and a direct test of a record in memory. For the store, the text is built first, then the
 * values are bound to the prepared statement by a second walk over the same list. The two walks
 * must agree on the order and number of parameters. A change to how a condition is read has to be
 * made on both the SQL and the in-memory side.
 */
#include "Platform/RecordStore/Predicate.h"

#include "Platform/RecordStore/Record.h"
#include "Platform/Sqlite.h"

#include <algorithm>
#include <stdexcept>
#include <variant>

namespace {

const char* sqlOperator(Condition::Op op)
{
    switch (op) {
    case Condition::Op::Equal: return " = ?";
    case Condition::Op::NotEqual: return " != ?";
    case Condition::Op::Less: return " < ?";
    case Condition::Op::LessOrEqual: return " <= ?";
    case Condition::Op::Greater: return " > ?";
    case Condition::Op::GreaterOrEqual: return " >= ?";
    case Condition::Op::RowAfter:
    case Condition::Op::In: break;
    }
    return " = ?";
}

} // namespace

namespace Predicate {

std::string whereClause(const EntityDescription& entity, const std::vector<Condition>& predicate)
{
    std::string sql;
    for (const Condition& condition : predicate) {
        sql += sql.empty() ? " WHERE " : " AND ";
        if (condition.op == Condition::Op::RowAfter) {
            // One mark is written per column but one value is bound per entry of rowValues, so
            // unequal lengths would shift the parameters of every later condition.
            if (condition.rowColumns.empty() || condition.rowColumns.size() != condition.rowValues.size())
                throw std::logic_error("a row comparison needs one value per column");
            std::string columns, marks;
            for (const std::string& column : condition.rowColumns) {
                entity.columnIndex(column);
                columns += (columns.empty() ? "\"" : ", \"") + column + "\"";
                marks += marks.empty() ? "?" : ", ?";
            }
            sql += "(" + columns + ") > (" + marks + ")";
            continue;
        }
        entity.columnIndex(condition.column);
        if (condition.op == Condition::Op::In) {
            std::string marks;
            // An empty list gives IN (), which SQLite accepts and which selects no row; matches
            // rejects the record in that case too.
            for (size_t i = 0; i < condition.rowValues.size(); ++i)
                marks += marks.empty() ? "?" : ", ?";
            sql += "\"" + condition.column + "\" IN (" + marks + ")";
            continue;
        }
        sql += "\"" + condition.column + "\"" + sqlOperator(condition.op);
    }
    return sql;
}

// With an Equal followed by an In of three values, starting at 1, the Equal takes 1, the In takes
// 2 to 4, and 5 is returned.
int bind(SqliteStatement& stmt, const std::vector<Condition>& predicate, int parameter)
{
    for (const Condition& condition : predicate) {
        if (condition.op == Condition::Op::RowAfter || condition.op == Condition::Op::In) {
            for (const SqlValue& value : condition.rowValues)
                bindSqlValue(stmt, parameter++, value);
        } else {
            bindSqlValue(stmt, parameter++, condition.value);
        }
    }
    return parameter;
}

bool matches(const EntityDescription& entity, const Record& record, const std::vector<Condition>& predicate)
{
    const auto isNull = [](const SqlValue& v) { return std::holds_alternative<std::monostate>(v); };
    for (const Condition& condition : predicate) {
        if (condition.op == Condition::Op::RowAfter) {
            int order = 0;
            // The first differing column decides: (5, 3) comes after (5, 2) through its second
            // column, and a NULL behind the deciding column has no effect.
            for (size_t i = 0; i < condition.rowColumns.size() && order == 0; ++i) {
                const SqlValue value = entity.columnValue(record, entity.columnIndex(condition.rowColumns[i]));
                if (isNull(value) || isNull(condition.rowValues[i]))
                    return false;
                order = compareSqlValues(value, condition.rowValues[i]);
            }
            // An equal row is not after itself, so order 0 fails as well.
            if (order <= 0)
                return false;
            continue;
        }
        const SqlValue value = entity.columnValue(record, entity.columnIndex(condition.column));
        if (condition.op == Condition::Op::In) {
            // A NULL in the list can be skipped: in SQL it turns a miss into NULL rather than
            // false, and neither selects the row.
            if (isNull(value) || std::none_of(condition.rowValues.begin(), condition.rowValues.end(), [&](const SqlValue& listed) {
                    return !isNull(listed) && compareSqlValues(value, listed) == 0;
                }))
                return false;
            continue;
        }
        // This holds for NotEqual too: a record whose column is NULL does not pass "!= 5".
        if (isNull(value) || isNull(condition.value))
            return false;
        const int order = compareSqlValues(value, condition.value);
        bool holds = false;
        switch (condition.op) {
        case Condition::Op::Equal: holds = order == 0; break;
        case Condition::Op::NotEqual: holds = order != 0; break;
        case Condition::Op::Less: holds = order < 0; break;
        case Condition::Op::LessOrEqual: holds = order <= 0; break;
        case Condition::Op::Greater: holds = order > 0; break;
        case Condition::Op::GreaterOrEqual: holds = order >= 0; break;
        case Condition::Op::RowAfter:
        case Condition::Op::In: break;
        }
        if (!holds)
            return false;
    }
    return true;
}

} // namespace Predicate
