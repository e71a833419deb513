#include "Platform/RecordStore/Column.h"

#include "Platform/UuidText.h"

#include <string>
#include <string_view>
#include <unordered_map>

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
    if (const auto* x = std::get_if<std::int64_t>(&a))
        if (const auto* y = std::get_if<std::int64_t>(&b))
            return *x < *y ? -1 : *x > *y;
    if (rank(a) == 1) {
        const double x = a.index() == 1 ? double(std::get<std::int64_t>(a)) : std::get<double>(a);
        const double y = b.index() == 1 ? double(std::get<std::int64_t>(b)) : std::get<double>(b);
        return x < y ? -1 : x > y;
    }
    if (rank(a) == 2) {
        const QByteArray x = std::get<QString>(a).toUtf8(), y = std::get<QString>(b).toUtf8();
        return x < y ? -1 : x > y;
    }
    if (rank(a) == 3) {
        const QByteArray &x = std::get<QByteArray>(a), &y = std::get<QByteArray>(b);
        return x < y ? -1 : x > y;
    }
    return 0;
}

namespace {

struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

} // namespace

QString internedText(const SqliteStatement& stmt, int column)
{
    // Bounded: cleared when it grows, so a column of unique values cannot make it a leak.
    static std::unordered_map<std::string, QString, TransparentHash, std::equal_to<>> recent;
    const std::string_view key = stmt.utf8(column);
    if (key.size() > 64)
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    auto it = recent.find(key);
    if (it != recent.end())
        return it->second;
    if (recent.size() > 4096)
        recent.clear();
    QString text = QString::fromUtf8(key.data(), qsizetype(key.size()));
    recent.emplace(std::string(key), text);
    return text;
}

OptionalUuidText& OptionalUuidText::operator=(const std::optional<QString>& text)
{
    m_uuid = QUuid();
    m_text = QString();
    if (!text) {
        m_form = Form::absent;
    } else if (UuidText::isHyphenated(*text, UuidText::Letters::lowerCaseOnly)) {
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
