/*
 * Orders UTF-8 strings with an ICU collator for the device locale. compare() takes the collator
 * from a cache that is rebuilt when the locale name changes, and falls back to byte order when ICU
 * cannot help.
 */
#include "Platform/LocalizedCollation.h"

#include "Platform/DeviceLocale.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>
#include <string>

namespace LocalizedCollation {

namespace {

struct CachedCollator {
    std::string locale;
    std::unique_ptr<icu::Collator> collator;
};

icu::Collator* collatorForCurrentLocale()
{
    static CachedCollator cache;
    const std::string locale = DeviceLocale::current().toStdString();
    // If no collator could be made, the cache stays empty and the next call tries again.
    if (!cache.collator || cache.locale != locale) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(locale.c_str()), status));
        if (U_FAILURE(status) || !collator) {
            // ICU calls do nothing when handed a failed status, so it is cleared before trying the
            // root locale.
            status = U_ZERO_ERROR;
            collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        }
        if (collator) {
            status = U_ZERO_ERROR;
            // With numeric order "a2" sorts before "A10", as 2 < 10; secondary strength makes "a2"
            // and "A2" compare as 0.
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
            collator->setStrength(icu::Collator::SECONDARY);
        }
        cache.locale = locale;
        cache.collator = std::move(collator);
    }
    return cache.collator.get();
}

} // namespace

int compare(std::string_view left, std::string_view right)
{
    icu::Collator* collator = collatorForCurrentLocale();
    if (!collator)
        return left.compare(right);
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collator->compareUTF8(icu::StringPiece(left.data(), int32_t(left.size())),
                                                          icu::StringPiece(right.data(), int32_t(right.size())), status);
    if (U_FAILURE(status))
        return left.compare(right);
    return int(result);
}

} // namespace LocalizedCollation
