#include "Platform/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace Graphemes {

QString first(const QString& text)
{
    if (text.isEmpty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    // Character boundaries are the same in every locale.
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks)
        return text.left(text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1);
    const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
    breaks->setText(unicode);
    breaks->first();
    const int32_t end = breaks->next();
    if (end == icu::BreakIterator::DONE)
        return text;
    return text.left(end);
}

} // namespace Graphemes
