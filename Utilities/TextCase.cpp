#include "Utilities/TextCase.h"

namespace TextCase {

namespace {

template <char16_t From, char16_t To>
QString mapAscii(const QString& text, QString (QString::*unicodeMapping)() const &)
{
    bool changes = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return (text.*unicodeMapping)();
        changes = changes || (u >= From && u <= To);
    }
    if (!changes)
        return text;
    QString mapped = text;
    for (QChar& c : mapped) {
        const char16_t u = c.unicode();
        if (u >= From && u <= To)
            c = QChar(static_cast<char16_t>(u ^ 0x20));
    }
    return mapped;
}

} // namespace

QString upper(const QString& text) { return mapAscii<u'a', u'z'>(text, &QString::toUpper); }

QString lower(const QString& text) { return mapAscii<u'A', u'Z'>(text, &QString::toLower); }

} // namespace TextCase
