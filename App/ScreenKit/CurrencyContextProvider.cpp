/*
 * Keeps one currency context in step with its sources. Live queries for accounts, rates and the
 * base-currency setting hang off a shared query set, and a bound preference supplies the fallback
 * code. A change in either leads to rebuild(), which swaps in a fresh context and then announces
 * it.
 */
#include "App/ScreenKit/CurrencyContextProvider.h"

#include "Platform/Preferences.h"
#include "Utilities/BuildCurrencyContext.h"

CurrencyContextProvider::CurrencyContextProvider(QObject* parent) : CurrencyContextProvider(Preferences::standard(), parent) {}

FetchDescriptor<SyncRecord> CurrencyContextProvider::baseCurrencySettings()
{
    FetchDescriptor<SyncRecord> settings;
    settings.predicate.push_back(Condition::equal("entityName", QStringLiteral("setting")));
    settings.predicate.push_back(Condition::equal("recordID", QStringLiteral("baseCurrency")));
    return settings;
}

// The handles come from m_queries, so it must stay declared before them in the class: members are
// built in declaration order.
CurrencyContextProvider::CurrencyContextProvider(Preferences& preferences, QObject* parent)
    : QObject(parent), m_currencyCode(preferences), m_accounts(m_queries.fetch<FinanceAccount>()),
      m_rates(m_queries.fetch<ExchangeRate>()), m_baseCurrencySettings(m_queries.fetch(baseCurrencySettings()))
{
    m_currencyCode.setDefaultValue(defaultCurrencyCode);
    m_currencyCode.setKey(currencyCodeKey);
    connect(&m_currencyCode, &PreferenceValue::valueChanged, this, [this] {
        // Without a store the default context is served, which does not depend on this preference,
        // so nothing needs rebuilding or announcing.
        if (store())
            rebuild();
    });
    connect(&m_queries, &ScreenQueries::changed, this, &CurrencyContextProvider::rebuild);
}

CurrencyContextProvider::~CurrencyContextProvider() = default;

void CurrencyContextProvider::setStore(LedgerStore* store)
{
    if (store == this->store())
        return;
    // The queries' change rebuilds the context.
    m_queries.setStore(store);
    Q_EMIT storeChanged();
}

void CurrencyContextProvider::rebuild()
{
    if (!store()) {
        m_context.reset();
    } else {
        // The old context is destroyed here, so a reference taken from context() must not be kept
        // across a rebuild.
        m_context = std::make_unique<CurrencyContext>(buildCurrencyContext(m_baseCurrencySettings->results(), m_accounts->results(),
                                                                           m_rates->results(), m_currencyCode.value().toString(),
                                                                           Clock::now()));
    }
    Q_EMIT contextChanged();
}
