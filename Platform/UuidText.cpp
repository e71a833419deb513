/*
 * Checks the strict hyphenated layout first and leaves the conversion to Qt, whose own parser
 * would also take braces.
 */
#include "Platform/UuidText.h"

namespace UuidText {

bool isHyphenated(const QString& text, Letters letters)
{
    if (text.size() != 36)
        return false;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text.at(i).unicode();
        // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return false;
            continue;
        }
        const bool digit = c >= u'0' && c <= u'9';
        const bool lower = c >= u'a' && c <= u'f';
        const bool upper = c >= u'A' && c <= u'F';
        if (!(digit || lower || (upper && letters == Letters::eitherCase)))
            return false;
    }
    return true;
}

std::optional<QUuid> parse(const QString& text)
{
    if (!isHyphenated(text))
        return std::nullopt;
    return QUuid::fromString(text);
}

} // namespace UuidText
