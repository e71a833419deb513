/*
 * Compares two texts with a single ICU collator, created on the first call and reused by every
 * later one. If it cannot be created, or a comparison fails, Qt's case-insensitive compare answers
 * instead, and that one still tells accented letters from plain ones.
 */
#include "Platform/LooseTextMatch.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace LooseTextMatch {

namespace {

// The root order at primary strength: base letters only, no locale's tailoring.
const icu::Collator* rootPrimaryCollator()
{
    static const std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            return std::unique_ptr<icu::Collator>();
        made->setStrength(icu::Collator::PRIMARY);
        return made;
    }();
    return collator.get();
}

icu::UnicodeString unicode(const QString& text)
{
    // The length is passed along, so a null character inside the text does not end it early.
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

} // namespace

bool equal(const QString& left, const QString& right)
{
    const icu::Collator* collator = rootPrimaryCollator();
    if (!collator)
        return left.compare(right, Qt::CaseInsensitive) == 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compare(unicode(left), unicode(right), status);
    if (U_FAILURE(status))
        return left.compare(right, Qt::CaseInsensitive) == 0;
    return result == UCOL_EQUAL;
}

} // namespace LooseTextMatch
