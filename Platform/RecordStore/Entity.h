#pragma once

#include "Platform/RecordStore/Column.h"
#include "Platform/RecordStore/Record.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

struct ColumnDescription {
    std::string name;
    std::string sqlType;
    // For a column whose default varies (now, a fresh UUID): that default, written into existing
    // rows when the column is added so that it stays the same at every load.
    SqlValue (*varyingDefault)() = nullptr;
};

// The stored shape of one record type: its table, columns and how to move values in and out.
struct EntityDescription {
    std::string name;
    std::vector<ColumnDescription> columns; // in declaration order
    std::vector<std::string> indexedColumns;
    std::shared_ptr<Record> (*makeBlank)();
    void (*bindColumns)(const Record&, SqliteStatement&, int firstParameter);
    void (*readColumns)(Record&, const SqliteStatement&, int firstColumn);
    // The value of one column of a record, as it would be stored.
    SqlValue (*columnValue)(const Record&, int column);

    // The column's position; throws for a name the type does not have.
    int columnIndex(const std::string& column) const
    {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == column)
                return int(i);
        throw std::logic_error("unknown column " + column + " of " + name);
    }
};

// One stored property of a record's data struct `D`.
template <class D, class T>
struct Field {
    const char* name;
    T D::*member;
    bool interned = false;
};

template <class D, class T>
Field(const char*, T D::*) -> Field<D, T>;
template <class D, class T>
Field(const char*, T D::*, bool) -> Field<D, T>;

// Builds the description of record type R from R::fields(), a tuple of Field over R's data struct.
// R must be default-constructible without side effects worth avoiding on load: a loaded record
// gets every column from its row.
template <class R>
EntityDescription describeEntity(std::string name, std::vector<std::string> indexedColumns)
{
    EntityDescription d;
    d.name = std::move(name);
    d.indexedColumns = std::move(indexedColumns);
    std::apply(
        [&](const auto&... field) {
            (
                [&] {
                    using T = std::remove_cvref_t<decltype(EntityAccess::data(std::declval<R&>()).*(field.member))>;
                    ColumnDescription column{field.name, ColumnTraits<T>::sqlType};
                    if constexpr (HasVaryingNullDefault<T>)
                        column.varyingDefault = &freshNullDefault<T>;
                    d.columns.push_back(std::move(column));
                }(),
                ...);
        },
        R::fields());
    d.makeBlank = []() -> std::shared_ptr<Record> { return std::make_shared<R>(typename R::Blank{}); };
    d.bindColumns = [](const Record& record, SqliteStatement& stmt, int first) {
        const auto& data = EntityAccess::data(static_cast<const R&>(record));
        int index = first;
        std::apply(
            [&](const auto&... field) {
                ((ColumnTraits<std::remove_cvref_t<decltype(data.*(field.member))>>::bind(stmt, index++, data.*(field.member))), ...);
            },
            R::fields());
    };
    d.columnValue = [](const Record& record, int column) -> SqlValue {
        const auto& data = EntityAccess::data(static_cast<const R&>(record));
        SqlValue value;
        int index = 0;
        std::apply(
            [&](const auto&... field) {
                ((index++ == column ? (void)(value = ColumnTraits<std::remove_cvref_t<decltype(data.*(field.member))>>::toSql(data.*(field.member)))
                                    : (void)0),
                 ...);
            },
            R::fields());
        return value;
    };
    d.readColumns = [](Record& record, const SqliteStatement& stmt, int first) {
        auto& data = EntityAccess::data(static_cast<R&>(record));
        int column = first;
        std::apply(
            [&](const auto&... field) {
                (
                    [&] {
                        using T = std::remove_cvref_t<decltype(data.*(field.member))>;
                        if (stmt.isNull(column)) {
                            if constexpr (HasNullDefault<T>)
                                ColumnTraits<T>::nullDefault(data.*(field.member));
                        } else {
                            ColumnTraits<T>::read(stmt, column, data.*(field.member), field.interned);
                        }
                        ++column;
                    }(),
                    ...);
            },
            R::fields());
    };
    return d;
}
