/*
 * Moves column values between C++ and SQLite and orders them in memory. Binding picks the call
 * from the alternative the variant holds; comparing ranks the alternatives first and looks at
 * contents only within one rank. Repeated text can be read through one static cache, and
 * identifier text is packed into a UUID only when unpacking gives the same text back.
 */
#include "Platform/RecordStore/Column.h"

#include "Platform/UuidText.h"

#include <array>
#include <string>
#include <string_view>

void bindSqlValue(SqliteStatement& stmt, int index, const SqlValue& value)
{
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>)
                stmt.bindNull(index);
            else if constexpr (std::is_same_v<V, QByteArray>)
                stmt.bindBlob(index, v);
            else
                stmt.bind(index, v);
        },
        value);
}

int compareSqlValues(const SqlValue& a, const SqlValue& b)
{
    const auto rank = [](const SqlValue& v) {
        // The cases follow the order of SqlValue's alternatives. Integer (1) and double (2) share
        // a rank, so 2 sorts before 2.5.
        switch (v.index()) {
        case 0: return 0;
        case 1:
        case 2: return 1;
        case 3: return 2;
        default: return 3;
        }
    };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    // Two integers skip the conversion to double, which would make 9007199254740992 and
    // 9007199254740993 equal.
    if (const auto* x = std::get_if<std::int64_t>(&a))
        if (const auto* y = std::get_if<std::int64_t>(&b))
            return *x < *y ? -1 : *x > *y;
    if (rank(a) == 1) {
        const double x = a.index() == 1 ? double(std::get<std::int64_t>(a)) : std::get<double>(a);
        const double y = b.index() == 1 ? double(std::get<std::int64_t>(b)) : std::get<double>(b);
        return x < y ? -1 : x > y;
    }
    if (rank(a) == 2) {
        // QString orders by UTF-16 units, putting U+1F600 (D83D first) before U+FF5E; in UTF-8
        // their first bytes are F0 and EF, which reverses them.
        const QByteArray x = std::get<QString>(a).toUtf8(), y = std::get<QString>(b).toUtf8();
        return x < y ? -1 : x > y;
    }
    if (rank(a) == 3) {
        const QByteArray &x = std::get<QByteArray>(a), &y = std::get<QByteArray>(b);
        return x < y ? -1 : x > y;
    }
    return 0;
}

QString internedText(const SqliteStatement& stmt, int column)
{
    const std::string_view key = stmt.utf8(column);
    if (key.empty())
        return QString();
    // A small direct-mapped cache: a text seen lately comes back shared; a colliding one takes its
    // slot. Bounded, so a column of unique values costs only the misses.
    struct Slot {
        std::string key;
        QString text;
    };
    static std::array<Slot, 1024> cache;
    // Longer texts bypass the cache, which bounds the memory its slots hold.
    if (key.size() > 64)
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    Slot& slot = cache[std::hash<std::string_view>{}(key) & (cache.size() - 1)];
    if (slot.key != key) {
        slot.key.assign(key);
        slot.text = QString::fromUtf8(key.data(), qsizetype(key.size()));
    }
    return slot.text;
}

OptionalUuidText& OptionalUuidText::operator=(const std::optional<QString>& text)
{
    // Both are cleared because the defaulted equality compares every member, so a leftover would
    // make equal values differ.
    m_uuid = QUuid();
    m_text = QString();
    if (!text) {
        m_form = Form::absent;
    } else if (UuidText::isHyphenated(*text, UuidText::Letters::lowerCaseOnly)) {
        // Upper-case UUIDs stay text, as toString() writes lower case and would change them.
        m_form = Form::lowerCaseUuid;
        m_uuid = QUuid::fromString(*text);
    } else {
        m_form = Form::text;
        m_text = *text;
    }
    return *this;
}

std::optional<QString> OptionalUuidText::value() const
{
    switch (m_form) {
    case Form::absent: return std::nullopt;
    case Form::lowerCaseUuid: return m_uuid.toString(QUuid::WithoutBraces);
    case Form::text: return m_text;
    }
    return std::nullopt;
}
