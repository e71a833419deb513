/*
 * Tests the shape of the code first, so that ICU is asked only about three ASCII letters, and
 * takes a numeric code of 0 as unknown.
 */
#include "Platform/CurrencyCodes.h"

#include <unicode/ucurr.h>

#include <algorithm>

bool CurrencyCodes::isKnown(const QString& code)
{
    if (code.size() != 3 || !std::all_of(code.begin(), code.end(), [](QChar c) { return c.isLetter() && c.unicode() < 0x80; }))
        return false;
    const QString upper = code.toUpper();
    return ucurr_getNumericCode(reinterpret_cast<const UChar*>(upper.utf16())) != 0;
}
