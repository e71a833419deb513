#pragma once

#include "Platform/Instant.h"
#include "Platform/Sqlite.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <variant>

// A value as it is bound into a query: what predicates compare columns with.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

void bindSqlValue(SqliteStatement& stmt, int index, const SqlValue& value);

// The store's order of two column values, as SQLite sorts them: null first, then numbers by value,
// then text (bytewise UTF-8), then bytes. Negative, zero or positive.
int compareSqlValues(const SqlValue& a, const SqlValue& b);

// Returns a shared copy of a text seen recently, so that the many rows repeating one category name,
// icon or currency share one string in memory.
QString internedText(const SqliteStatement& stmt, int column);

// Optional text that is usually a lower-case canonical UUID (record identifiers towards the server).
// Such values are kept in 16 bytes instead of a heap string; any other text is kept as it is.
class OptionalUuidText {
public:
    OptionalUuidText() = default;
    OptionalUuidText(const std::optional<QString>& text) { *this = text; }
    OptionalUuidText& operator=(const std::optional<QString>& text);

    std::optional<QString> value() const;
    bool hasValue() const { return m_form != Form::absent; }
    friend bool operator==(const OptionalUuidText&, const OptionalUuidText&) = default;

private:
    enum class Form : unsigned char { absent, lowerCaseUuid, text };
    QUuid m_uuid;
    QString m_text;
    Form m_form = Form::absent;
};

// How each stored property type maps to an SQLite column. `nullDefault` is what a row without a
// value reads as when the record's own declared default is computed (a fresh UUID, now).
template <class T>
struct ColumnTraits;

template <>
struct ColumnTraits<QString> {
    static constexpr const char* sqlType = "TEXT";
    static SqlValue toSql(const QString& v) { return v; }
    static void bind(SqliteStatement& s, int i, const QString& v) { s.bind(i, v); }
    static void read(const SqliteStatement& s, int c, QString& out, bool interned)
    {
        out = interned ? internedText(s, c) : s.text(c);
    }
};

template <>
struct ColumnTraits<double> {
    static constexpr const char* sqlType = "REAL";
    static SqlValue toSql(double v) { return v; }
    static void bind(SqliteStatement& s, int i, double v) { s.bind(i, v); }
    static void read(const SqliteStatement& s, int c, double& out, bool) { out = s.real(c); }
};

template <>
struct ColumnTraits<bool> {
    static constexpr const char* sqlType = "INTEGER";
    static SqlValue toSql(bool v) { return std::int64_t(v ? 1 : 0); }
    static void bind(SqliteStatement& s, int i, bool v) { s.bind(i, std::int64_t(v ? 1 : 0)); }
    static void read(const SqliteStatement& s, int c, bool& out, bool) { out = s.int64(c) != 0; }
};

template <>
struct ColumnTraits<std::int64_t> {
    static constexpr const char* sqlType = "INTEGER";
    static SqlValue toSql(std::int64_t v) { return v; }
    static void bind(SqliteStatement& s, int i, std::int64_t v) { s.bind(i, v); }
    static void read(const SqliteStatement& s, int c, std::int64_t& out, bool) { out = s.int64(c); }
};

template <>
struct ColumnTraits<Instant> {
    static constexpr const char* sqlType = "INTEGER";
    static SqlValue toSql(Instant v) { return std::int64_t(Instants::toMicros(v)); }
    static void bind(SqliteStatement& s, int i, Instant v) { s.bind(i, std::int64_t(Instants::toMicros(v))); }
    static void read(const SqliteStatement& s, int c, Instant& out, bool) { out = Instants::fromMicros(s.int64(c)); }
    static void nullDefault(Instant& out) { out = Clock::now(); }
    static constexpr bool nullDefaultVaries = true;
};

template <>
struct ColumnTraits<QUuid> {
    static constexpr const char* sqlType = "BLOB";
    static SqlValue toSql(const QUuid& v) { return v.toRfc4122(); }
    static void bind(SqliteStatement& s, int i, const QUuid& v)
    {
        const QByteArray bytes = v.toRfc4122();
        s.bindBlob(i, bytes);
    }
    static void read(const SqliteStatement& s, int c, QUuid& out, bool) { out = QUuid::fromRfc4122(s.blob(c)); }
    static void nullDefault(QUuid& out) { out = QUuid::createUuid(); }
    static constexpr bool nullDefaultVaries = true;
};

template <>
struct ColumnTraits<QByteArray> {
    static constexpr const char* sqlType = "BLOB";
    static SqlValue toSql(const QByteArray& v) { return v; }
    static void bind(SqliteStatement& s, int i, const QByteArray& v) { s.bindBlob(i, v); }
    static void read(const SqliteStatement& s, int c, QByteArray& out, bool) { out = s.blob(c); }
};

template <>
struct ColumnTraits<OptionalUuidText> {
    static constexpr const char* sqlType = "TEXT";
    static SqlValue toSql(const OptionalUuidText& v) { return v.hasValue() ? SqlValue(*v.value()) : SqlValue{}; }
    static void bind(SqliteStatement& s, int i, const OptionalUuidText& v)
    {
        if (v.hasValue())
            s.bind(i, *v.value());
        else
            s.bindNull(i);
    }
    static void read(const SqliteStatement& s, int c, OptionalUuidText& out, bool) { out = s.text(c); }
    static void nullDefault(OptionalUuidText& out) { out = std::nullopt; }
};

template <class T>
struct ColumnTraits<std::optional<T>> {
    static constexpr const char* sqlType = ColumnTraits<T>::sqlType;
    static SqlValue toSql(const std::optional<T>& v) { return v ? ColumnTraits<T>::toSql(*v) : SqlValue{}; }
    static void bind(SqliteStatement& s, int i, const std::optional<T>& v)
    {
        if (v)
            ColumnTraits<T>::bind(s, i, *v);
        else
            s.bindNull(i);
    }
    static void read(const SqliteStatement& s, int c, std::optional<T>& out, bool interned)
    {
        T value{};
        ColumnTraits<T>::read(s, c, value, interned);
        out = std::move(value);
    }
    static void nullDefault(std::optional<T>& out) { out.reset(); }
};

template <class T>
concept HasNullDefault = requires(T& v) { ColumnTraits<T>::nullDefault(v); };

// A default that differs at each reading (now, a fresh UUID): a row must be given it once and keep it.
template <class T>
concept HasVaryingNullDefault = HasNullDefault<T> && ColumnTraits<T>::nullDefaultVaries;

// The stored form of a fresh null default.
template <class T>
SqlValue freshNullDefault()
{
    T value{};
    ColumnTraits<T>::nullDefault(value);
    return ColumnTraits<T>::toSql(value);
}

// The SQL form of a typed value, for predicates.
template <class T>
SqlValue sqlValue(const T& value)
{
    return ColumnTraits<T>::toSql(value);
}
inline SqlValue sqlValue(const char* text) { return QString::fromUtf8(text); }
