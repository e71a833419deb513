/*
 * Looks for one pattern in many texts with ICU's collation-based string search. The constructor
 * builds the collator and the search once; both foundIn() overloads convert their text to UTF-16,
 * put it in the engine and let searchText() run the search. If the setup fails no engine is kept,
 * and a non-empty pattern is then found nowhere.
 */
#include "Platform/LocalizedSearch.h"

#include "Platform/DeviceLocale.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stsearch.h>
#include <unicode/tblcoll.h>
#include <unicode/unistr.h>

// The search uses the collator without owning it, so the collator is declared first and destroyed
// after it. The text lives here to stay alive while the search works on it.
struct LocalizedSearch::Engine {
    std::unique_ptr<icu::RuleBasedCollator> collator;
    std::unique_ptr<icu::StringSearch> search;
    icu::UnicodeString text;
};

namespace {

std::unique_ptr<icu::RuleBasedCollator> collatorFor(const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // StringSearch accepts only a rule-based collator. Ownership is released after the cast has
    // succeeded, so on failure the first pointer still frees the object.
    auto* ruleBased = dynamic_cast<icu::RuleBasedCollator*>(collator.get());
    if (U_FAILURE(status) || !ruleBased)
        return nullptr;
    collator.release();
    // Secondary: base letters and their accents count, letter case does not.
    ruleBased->setStrength(icu::Collator::SECONDARY);
    return std::unique_ptr<icu::RuleBasedCollator>(ruleBased);
}

icu::UnicodeString unicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

} // namespace

LocalizedSearch::LocalizedSearch(const QString& pattern) : m_empty(pattern.isEmpty())
{
    if (m_empty)
        return;
    auto engine = std::make_unique<Engine>();
    engine->collator = collatorFor(icu::Locale(DeviceLocale::current().toStdString().c_str()));
    if (!engine->collator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // Any text will do until the first search sets its own.
    engine->search = std::make_unique<icu::StringSearch>(unicode(pattern), icu::UnicodeString(u" "), engine->collator.get(),
                                                         nullptr, status);
    // Returning here destroys the local engine and leaves m_engine null, which foundIn() checks.
    if (U_FAILURE(status))
        return;
    m_engine = std::move(engine);
}

LocalizedSearch::~LocalizedSearch() = default;

bool LocalizedSearch::foundIn(const QString& text)
{
    if (m_empty)
        return true;
    if (!m_engine || text.isEmpty())
        return false;
    m_engine->text = unicode(text);
    return searchText();
}

bool LocalizedSearch::foundIn(std::string_view utf8Text)
{
    if (m_empty)
        return true;
    if (!m_engine || utf8Text.empty())
        return false;
    m_engine->text = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8Text.data(), int32_t(utf8Text.size())));
    return searchText();
}

bool LocalizedSearch::searchText()
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->search->setText(m_engine->text, status);
    if (U_FAILURE(status))
        return false;
    // A match is reported by its start offset, so 0 is a hit: "карт" in "Карта" gives 0, and only
    // USEARCH_DONE means no match.
    const int32_t at = m_engine->search->first(status);
    return U_SUCCESS(status) && at != USEARCH_DONE;
}
