/*
 * Reduces a list of quotes to one rate per currency against the base, then converts cents by
 * looking that rate up. The constructor does all the choosing and conversions only read its
 * result. Both sides work on upper-case codes, because the map compares them exactly.
 */
#include "Utilities/CurrencyConverter.h"

#include "Utilities/Money.h"
#include "Utilities/TextCase.h"

namespace {

bool ranksHigher(const CurrencyConverter::Rate& candidate, const CurrencyConverter::Rate& current)
{
    if (candidate.date != current.date)
        return candidate.date > current.date;
    // The directions differ here, so exactly one of the two is direct, and the candidate wins just
    // when it is that one.
    if (candidate.inverse != current.inverse)
        return !candidate.inverse;
    return candidate.updatedAt > current.updatedAt;
}

} // namespace

CurrencyConverter::CurrencyConverter(const QString& base, const std::vector<RateQuote>& quotes, Instant asOf)
    : m_base(TextCase::upper(base))
{
    for (const RateQuote& quote : quotes) {
        if (quote.date > asOf)
            continue;
        const QString from = TextCase::upper(quote.from);
        const QString to = TextCase::upper(quote.to);
        if (from == to)
            continue;
        const std::optional<Decimal> rate = Money::rate(quote.rate);
        if (!rate)
            continue;

        // Rates between two other currencies are never chained through a third.
        QString key;
        bool inverse = false;
        if (to == m_base) {
            key = from;
        } else if (from == m_base) {
            // With base RUB, a RUB→USD quote of 0.0125 is filed under USD as inverse, so 500 cents
            // of USD come to 40000 of RUB.
            key = to;
            inverse = true;
        } else {
            continue;
        }

        const Rate candidate{*rate, inverse, quote.date, quote.updatedAt};
        const auto [existing, inserted] = m_best.try_emplace(key, candidate);
        if (!inserted && ranksHigher(candidate, existing->second))
            existing->second = candidate;
    }
}

std::optional<std::int64_t> CurrencyConverter::toBase(std::int64_t cents, const QString& currency) const
{
    // Codes usually arrive upper-cased already; checking is cheaper than copying.
    return TextCase::isUpper(currency) ? toBaseFromUpper(cents, currency) : toBaseFromUpper(cents, TextCase::upper(currency));
}

std::optional<std::int64_t> CurrencyConverter::toBaseFromUpper(std::int64_t cents, const QString& code) const
{
    if (TextCase::same(code, m_base))
        return cents;
    // Tested before the lookup, so that a zero amount never makes a caller list its currency as
    // missing.
    if (cents == 0)
        return 0;
    const auto entry = m_best.find(code);
    if (entry == m_best.end())
        return std::nullopt;
    return Money::convert(cents, entry->second.rate, entry->second.inverse);
}
