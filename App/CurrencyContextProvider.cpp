/*
 * Builds the currency context from the store's accounts, exchange rates and base-currency setting
 * together with the preferred currency code, and rebuilds it when one of these changes. setStore()
 * replaces the live queries along with the store, and each of their change signals leads to
 * rebuild().
 */
#include "App/CurrencyContextProvider.h"

#include "Platform/Preferences.h"
#include "Utilities/BuildCurrencyContext.h"

CurrencyContextProvider::CurrencyContextProvider(QObject* parent) : CurrencyContextProvider(Preferences::standard(), parent) {}

CurrencyContextProvider::CurrencyContextProvider(Preferences& preferences, QObject* parent)
    : QObject(parent), m_currencyCode(preferences)
{
    m_currencyCode.setDefaultValue(defaultCurrencyCode);
    m_currencyCode.setKey(currencyCodeKey);
    connect(&m_currencyCode, &PreferenceValue::valueChanged, this, [this] {
        // Without a store there is no context to refresh, so a changed preference is silent; the
        // next setStore() reads its current value.
        if (m_store)
            rebuild();
    });
}

CurrencyContextProvider::~CurrencyContextProvider() = default;

void CurrencyContextProvider::setStore(LedgerStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // The old queries go before new ones are made, and their connections go with them, so the
    // previous store can no longer trigger a rebuild.
    m_accounts.reset();
    m_rates.reset();
    m_baseCurrencySettings.reset();
    if (store) {
        RecordContext& context = store->context();
        m_accounts = std::make_unique<LiveQuery<FinanceAccount>>(context, FetchDescriptor<FinanceAccount>{});
        m_rates = std::make_unique<LiveQuery<ExchangeRate>>(context, FetchDescriptor<ExchangeRate>{});
        FetchDescriptor<SyncRecord> settings;
        settings.predicate.push_back(Condition::equal("entityName", QStringLiteral("setting")));
        settings.predicate.push_back(Condition::equal("recordID", QStringLiteral("baseCurrency")));
        m_baseCurrencySettings = std::make_unique<LiveQuery<SyncRecord>>(context, std::move(settings));
        for (LiveQueryBase* query : {static_cast<LiveQueryBase*>(m_accounts.get()), static_cast<LiveQueryBase*>(m_rates.get()),
                                     static_cast<LiveQueryBase*>(m_baseCurrencySettings.get())})
            connect(query, &LiveQueryBase::changed, this, &CurrencyContextProvider::rebuild);
    }
    // Listeners to storeChanged run before the context is rebuilt; the context for the new store
    // is ready when contextChanged arrives.
    Q_EMIT storeChanged();
    rebuild();
}

void CurrencyContextProvider::rebuild()
{
    // The three queries exist exactly while a store is set, so this one check also covers the
    // dereferences below. The current time is read at each rebuild and does not advance the
    // context by itself.
    if (!m_store) {
        m_context.reset();
    } else {
        m_context = std::make_unique<CurrencyContext>(buildCurrencyContext(m_baseCurrencySettings->results(), m_accounts->results(),
                                                                           m_rates->results(), m_currencyCode.value().toString(),
                                                                           Clock::now()));
    }
    Q_EMIT contextChanged();
}
