/*
 * Each public function scans the text once and lets the result pick the cheapest route: hand the
 * text back, flip ASCII letters in place, or call the Qt mapping. The template bounds are the
 * letters that would change, so upper() passes a to z and lower() passes A to Z.
 */
#include "Utilities/TextCase.h"

namespace TextCase {

namespace {

using Mapping = QString (QString::*)() const &;

enum class Scan { Unchanged, AsciiChanges, NotAscii };

template <char16_t From, char16_t To>
Scan scan(const QString& text)
{
    Scan result = Scan::Unchanged;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return Scan::NotAscii;
        // No early return here, since a later unit of 0x80 or above must still send the whole text
        // to the Unicode mapping.
        if (u >= From && u <= To)
            result = Scan::AsciiChanges;
    }
    return result;
}

template <char16_t From, char16_t To>
QString mapped(const QString& text, Mapping unicodeMapping)
{
    switch (scan<From, To>(text)) {
    case Scan::Unchanged:
        return text;
    case Scan::NotAscii:
        return (text.*unicodeMapping)();
    case Scan::AsciiChanges:
        break;
    }
    QString result = text;
    for (QChar& c : result) {
        const char16_t u = c.unicode();
        // ASCII cases differ only in bit 0x20: 'a' is 0x61 and becomes 0x41, 'A'. The range check
        // keeps digits and punctuation from being flipped.
        if (u >= From && u <= To)
            c = QChar(static_cast<char16_t>(u ^ 0x20));
    }
    return result;
}

template <char16_t From, char16_t To>
bool unchanged(const QString& text, Mapping unicodeMapping)
{
    switch (scan<From, To>(text)) {
    case Scan::Unchanged:
        return true;
    case Scan::AsciiChanges:
        return false;
    case Scan::NotAscii:
        break;
    }
    return (text.*unicodeMapping)() == text;
}

} // namespace

QString upper(const QString& text) { return mapped<u'a', u'z'>(text, &QString::toUpper); }

QString lower(const QString& text) { return mapped<u'A', u'Z'>(text, &QString::toLower); }

bool isUpper(const QString& text) { return unchanged<u'a', u'z'>(text, &QString::toUpper); }

bool isLower(const QString& text) { return unchanged<u'A', u'Z'>(text, &QString::toLower); }

} // namespace TextCase
