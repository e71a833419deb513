/*
 * Holds the store, currency provider and sync client given to a screen's model and turns their
 * changes into signals. The setters ignore an object they already hold. Those for the provider and
 * the client cut the old connections first, so a replaced object no longer raises contextChanged()
 * or accountStateChanged().
 */
#include "App/ScreenModel.h"

ScreenModel::ScreenModel(QObject* parent) : QObject(parent) {}

ScreenModel::~ScreenModel() = default;

void ScreenModel::setStore(LedgerStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    // Called once m_store is set, so an override that reads store() gets the new one.
    storeAttached();
    Q_EMIT storeChanged();
}

void ScreenModel::setCurrency(CurrencyContextProvider* currency)
{
    if (currency == m_currency)
        return;
    disconnect(m_currencyConnection);
    m_currency = currency;
    if (currency)
        m_currencyConnection = connect(currency, &CurrencyContextProvider::contextChanged, this, &ScreenModel::contextChanged);
    Q_EMIT currencyChanged();
    Q_EMIT contextChanged();
}

void ScreenModel::setAccount(ServerAccountStore* account)
{
    if (account == m_account)
        return;
    for (const auto& connection : std::as_const(m_accountConnections))
        disconnect(connection);
    m_accountConnections.clear();
    m_account = account;
    if (account) {
        for (auto signal : {&ServerAccountStore::signedInEmailChanged, &ServerAccountStore::ledgerIDChanged,
                            &ServerAccountStore::ledgerNameChanged, &ServerAccountStore::supportsAccountsChanged})
            m_accountConnections.append(connect(account, signal, this, &ScreenModel::accountStateChanged));
    }
    Q_EMIT accountChanged();
    Q_EMIT accountStateChanged();
}
