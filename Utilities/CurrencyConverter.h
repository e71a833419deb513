#pragma once

#include "Platform/Decimal.h"
#include "Platform/Instant.h"
#include "Utilities/RateQuote.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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
    const QHash<QString, Rate>& best() const { return m_best; }

    // `cents` of `currency` in cents of the base. Absent when the currency has no rate; zero and
    // amounts already in the base need none.
    std::optional<std::int64_t> toBase(std::int64_t cents, const QString& currency) const;

private:
    QString m_base;
    QHash<QString, Rate> m_best;
};
