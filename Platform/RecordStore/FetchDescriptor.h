#pragma once

#include "Platform/RecordStore/Column.h"

#include <optional>
#include <string>
#include <vector>

// One comparison of a column with a value. Conditions of a descriptor are joined with AND.
struct Condition {
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, RowAfter, In };
    std::string column;
    Op op = Op::Equal;
    SqlValue value;
    // Op::RowAfter: the columns taken together as one value, ordered column by column, compared
    // with `rowValues`: the records that come after a given one in that order (keyset paging).
    // Op::In: `column` equals one of `rowValues`.
    std::vector<std::string> rowColumns;
    std::vector<SqlValue> rowValues;

    static Condition rowAfter(std::vector<std::string> columns, std::vector<SqlValue> values)
    {
        Condition condition;
        condition.op = Op::RowAfter;
        condition.rowColumns = std::move(columns);
        condition.rowValues = std::move(values);
        return condition;
    }

    // Many records by key in one read. Each length of `values` is a statement of its own, so
    // callers reading in batches keep the length fixed.
    static Condition oneOf(std::string column, std::vector<SqlValue> values)
    {
        Condition condition;
        condition.column = std::move(column);
        condition.op = Op::In;
        condition.rowValues = std::move(values);
        return condition;
    }

    template <class T>
    static Condition equal(std::string column, const T& value) { return {std::move(column), Op::Equal, sqlValue(value)}; }
    template <class T>
    static Condition atLeast(std::string column, const T& value) { return {std::move(column), Op::GreaterOrEqual, sqlValue(value)}; }
    template <class T>
    static Condition atMost(std::string column, const T& value) { return {std::move(column), Op::LessOrEqual, sqlValue(value)}; }
    template <class T>
    static Condition lessThan(std::string column, const T& value) { return {std::move(column), Op::Less, sqlValue(value)}; }
    template <class T>
    static Condition greaterThan(std::string column, const T& value) { return {std::move(column), Op::Greater, sqlValue(value)}; }
};

struct SortKey {
    std::string column;
    bool ascending = true;
    // Compare text in the device locale's standard order (case-insensitive, numbers by value).
    bool localized = false;
};

// What to fetch of record type T: a predicate, an order, and an optional window of the result.
template <class T>
struct FetchDescriptor {
    std::vector<Condition> predicate;
    std::vector<SortKey> sort;
    std::optional<int> limit;
    int offset = 0;
};
