#pragma once

#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/LedgerStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Views/Components/PageEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// What the root hands to every screen below it, and every screen hands to its model: the open
// ledger's store, the shared currency context and the sync client.
class ScreenEnvironment : public PageEnvironment {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LedgerStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(CurrencyContextProvider* currencyContext READ currencyContext WRITE setCurrencyContext NOTIFY currencyContextChanged)
    Q_PROPERTY(ServerAccountStore* account READ account WRITE setAccount NOTIFY accountChanged)

public:
    explicit ScreenEnvironment(QObject* parent = nullptr);
    ~ScreenEnvironment() override;

    LedgerStore* store() const { return m_store; }
    void setStore(LedgerStore* store);
    CurrencyContextProvider* currencyContext() const { return m_currencyContext; }
    void setCurrencyContext(CurrencyContextProvider* provider);
    ServerAccountStore* account() const { return m_account; }
    void setAccount(ServerAccountStore* account);

Q_SIGNALS:
    void storeChanged();
    void currencyContextChanged();
    void accountChanged();

private:
    QPointer<LedgerStore> m_store;
    QPointer<CurrencyContextProvider> m_currencyContext;
    QPointer<ServerAccountStore> m_account;
};
