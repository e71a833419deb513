#pragma once

#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/PreferenceValue.h"
#include "App/ScreenKit/ScreenQueries.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/SyncRecord.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Utilities/CurrencyContext.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Preferences;

// Builds the shared currency context from the store's accounts, rates and base-currency setting
// and the "currencyCode" preference, and builds it again whenever any of them changes. Every screen
// below the root reads this one context; without a store it is the default context.
class CurrencyContextProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LedgerStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString baseCurrency READ baseCurrency NOTIFY contextChanged)
public:
    static inline const QString currencyCodeKey = QStringLiteral("currencyCode");
    static inline const QString defaultCurrencyCode = QStringLiteral("RUB");

    explicit CurrencyContextProvider(QObject* parent = nullptr);
    CurrencyContextProvider(Preferences& preferences, QObject* parent = nullptr);
    ~CurrencyContextProvider() override;

    LedgerStore* store() const { return m_queries.store(); }
    void setStore(LedgerStore* store);

    const CurrencyContext& context() const { return m_context ? *m_context : CurrencyContext::defaultContext(); }
    QString baseCurrency() const { return context().converter().base(); }

    // The base-currency setting records, in the store's order: the first one names the base.
    static FetchDescriptor<SyncRecord> baseCurrencySettings();

    // The context a screen model uses: its provider's, or the default without one.
    static const CurrencyContext& contextOf(const CurrencyContextProvider* provider)
    {
        return provider ? provider->context() : CurrencyContext::defaultContext();
    }

Q_SIGNALS:
    void storeChanged();
    void contextChanged();

private:
    void rebuild();

    PreferenceValue m_currencyCode;
    ScreenQueries m_queries;
    ScreenQueries::Handle<LiveQuery<FinanceAccount>> m_accounts;
    ScreenQueries::Handle<LiveQuery<ExchangeRate>> m_rates;
    ScreenQueries::Handle<LiveQuery<SyncRecord>> m_baseCurrencySettings;
    std::unique_ptr<CurrencyContext> m_context;
};
