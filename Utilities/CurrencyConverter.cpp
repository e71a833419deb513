#include "Utilities/CurrencyConverter.h"

#include "Utilities/Money.h"
#include "Utilities/TextCase.h"

namespace {

bool ranksHigher(const CurrencyConverter::Rate& candidate, const CurrencyConverter::Rate& current)
{
    if (candidate.date != current.date)
        return candidate.date > current.date;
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
            key = to;
            inverse = true;
        } else {
            continue;
        }

        const Rate candidate{*rate, inverse, quote.date, quote.updatedAt};
        const auto existing = m_best.find(key);
        if (existing == m_best.end())
            m_best.insert(key, candidate);
        else if (ranksHigher(candidate, existing.value()))
            existing.value() = candidate;
    }
}

std::optional<std::int64_t> CurrencyConverter::toBase(std::int64_t cents, const QString& currency) const
{
    const QString code = TextCase::upper(currency);
    if (code == m_base)
        return cents;
    if (cents == 0)
        return 0;
    const auto entry = m_best.constFind(code);
    if (entry == m_best.cend())
        return std::nullopt;
    return Money::convert(cents, entry->rate, entry->inverse);
}
