#pragma once

#include "Platform/Decimal.h"
#include "Platform/Instant.h"
#include "Utilities/RateQuote.h"

#include <QString>

#include <cstdint>
#include <map>
#include <string>
#include <optional>
#include <vector>

// Orders codes by length, then by UTF-16 units: a cheap total order for looking codes up, not the
// order to show them in.
struct CurrencyCodeOrder {
    bool operator()(const QString& a, const QString& b) const noexcept
    {
        if (a.size() != b.size())
            return a.size() < b.size();
        return std::char_traits<char16_t>::compare(reinterpret_cast<const char16_t*>(a.constData()),
                                                   reinterpret_cast<const char16_t*>(b.constData()),
                                                   static_cast<std::size_t>(a.size())) < 0;
    }
};

// The best known rate of every currency into the base currency, chosen once when built.
class CurrencyConverter {
public:
    struct Rate {
        Decimal rate;
        // False: 1 currency = rate base. True: quoted the other way, 1 base = rate currency.
        bool inverse = false;
        Instant date{};
        Instant updatedAt{};
    };

    // Quotes dated after `asOf`, between equal currencies, with unusable rates or not involving the
    // base are skipped. Of the rest, per currency, the latest date wins, then a direct quote over
    // an inverse one, then the later update; on a full tie the first quote given stays.
    CurrencyConverter(const QString& base, const std::vector<RateQuote>& quotes, Instant asOf);

    // Upper case.
    const QString& base() const { return m_base; }
    // Keyed by upper-case currency code.
    const std::map<QString, Rate, CurrencyCodeOrder>& best() const { return m_best; }

    // `cents` of `currency` in cents of the base. Absent when the currency has no rate; zero and
    // amounts already in the base need none.
    std::optional<std::int64_t> toBase(std::int64_t cents, const QString& currency) const;

private:
    std::optional<std::int64_t> toBaseFromUpper(std::int64_t cents, const QString& code) const;

    QString m_base;
    // Few entries: cheaper to search than to hash on every operation.
    std::map<QString, Rate, CurrencyCodeOrder> m_best;
};
