#pragma once

#include <QString>

#include <string>

// Upper- and lower-case forms of codes and ids. They give the same text as QString::toUpper and
// toLower, but plain ASCII is handled without the Unicode tables, and text already in the wanted
// case comes back shared rather than copied: the finance figures case-map every operation.
namespace TextCase {

QString upper(const QString& text);
QString lower(const QString& text);

// Whether upper() or lower() would give the text back unchanged.
bool isUpper(const QString& text);
bool isLower(const QString& text);

// Exact equality, inline: the figures compare codes and ids for every operation, and QString's own
// operator goes through an out-of-line general comparison.
inline bool same(const QString& a, const QString& b) noexcept
{
    return a.size() == b.size()
        && std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(a.constData()),
                                               reinterpret_cast<const char16_t*>(b.constData()),
                                               static_cast<std::size_t>(a.size())) == 0;
}

} // namespace TextCase
