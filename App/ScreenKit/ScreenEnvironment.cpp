/*
 * Holds the three shared objects a screen works with and announces a replacement through that
 * object's own signal. Setting the pointer already held returns early, so assigning the same
 * object again notifies nobody.
 */
#include "App/ScreenKit/ScreenEnvironment.h"

ScreenEnvironment::ScreenEnvironment(QObject* parent) : PageEnvironment(parent) {}

ScreenEnvironment::~ScreenEnvironment() = default;

void ScreenEnvironment::setStore(LedgerStore* store)
{
    if (store == m_store)
        return;
    m_store = store;
    Q_EMIT storeChanged();
}

void ScreenEnvironment::setCurrencyContext(CurrencyContextProvider* provider)
{
    if (provider == m_currencyContext)
        return;
    m_currencyContext = provider;
    Q_EMIT currencyContextChanged();
}

void ScreenEnvironment::setAccount(ServerAccountStore* account)
{
    if (account == m_account)
        return;
    m_account = account;
    Q_EMIT accountChanged();
}
