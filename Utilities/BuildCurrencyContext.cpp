/*
 * Copies what the context needs out of the stored records into plain accounts and quotes, then
 * builds the context from them in one go.
 */
#include "Utilities/BuildCurrencyContext.h"

CurrencyContext buildCurrencyContext(const std::vector<std::shared_ptr<SyncRecord>>& baseCurrencySettings,
                                     const std::vector<std::shared_ptr<FinanceAccount>>& accounts,
                                     const std::vector<std::shared_ptr<ExchangeRate>>& rates,
                                     const QString& currencyCodePreference, Instant asOf)
{
    std::optional<QString> setting;
    // With several settings the first one counts, so the caller's order decides.
    if (!baseCurrencySettings.empty())
        setting = baseCurrencySettings.front()->stringValue();
    const QString base = setting ? *setting : currencyCodePreference;

    std::vector<CurrencyContext::Account> accountTriples;
    accountTriples.reserve(accounts.size());
    // The values are matched by position: id, name, currency. Swapping two texts would still
    // compile.
    for (const auto& account : accounts)
        accountTriples.push_back({account->syncID(), account->name(), account->currency()});

    std::vector<RateQuote> quotes;
    quotes.reserve(rates.size());
    for (const auto& rate : rates)
        quotes.push_back({rate->from(), rate->to(), rate->rate(), rate->date(), rate->syncUpdatedAt()});

    return CurrencyContext(base, accountTriples, quotes, asOf);
}
