/*
 * Splits UTF-16 text at ICU's character boundaries, either to cut off the first character or to
 * count them. Both functions make a new iterator on each call and fall back to code points when
 * ICU has none to give.
 */
#include "Platform/Graphemes.h"

#include <QList>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace Graphemes {

namespace {

// Character boundaries are the same in every locale; null when ICU cannot make the iterator.
std::unique_ptr<icu::BreakIterator> characterBreaks()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return U_FAILURE(status) ? nullptr : std::move(breaks);
}

} // namespace

QString first(const QString& text)
{
    if (text.isEmpty())
        return {};
    std::unique_ptr<icu::BreakIterator> breaks = characterBreaks();
    // Without ICU one code point is taken: two units for a surrogate pair, so that it is not cut
    // in half.
    if (!breaks)
        return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
    const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    breaks->setText(unicode);
    breaks->first();
    const int32_t end = breaks->next();
    if (end == icu::BreakIterator::DONE)
        return text;
    return text.left(end);
}

qsizetype count(const QString& text)
{
    if (text.isEmpty())
        return 0;
    std::unique_ptr<icu::BreakIterator> breaks = characterBreaks();
    if (!breaks)
        return text.toUcs4().size();
    const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    breaks->setText(unicode);
    qsizetype characters = 0;
    // Each next() passes the end of one character: for a lone flag it goes from 0 to 4, then to
    // DONE, giving 1.
    breaks->first();
    while (breaks->next() != icu::BreakIterator::DONE)
        ++characters;
    return characters;
}

} // namespace Graphemes
