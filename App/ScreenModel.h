#pragma once

#include "App/CurrencyContextProvider.h"
#include "App/LedgerStore.h"
#include "Shared/ServerSync/ServerAccountStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// What every screen's model is handed by its screen: the open ledger's store, the shared currency
// context and the sync client. A screen model builds its live queries in `storeAttached()` and
// recomputes what it shows on `contextChanged()` and `accountStateChanged()`; it never holds on to
// a store or context of its own.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LedgerStore* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(CurrencyContextProvider* currency READ currency WRITE setCurrency NOTIFY currencyChanged)
    Q_PROPERTY(ServerAccountStore* account READ account WRITE setAccount NOTIFY accountChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);
    ~ScreenModel() override;

    LedgerStore* store() const { return m_store; }
    void setStore(LedgerStore* store);
    CurrencyContextProvider* currency() const { return m_currency; }
    void setCurrency(CurrencyContextProvider* currency);
    ServerAccountStore* account() const { return m_account; }
    void setAccount(ServerAccountStore* account);

    // The provider's context, or the default one while there is no provider.
    const CurrencyContext& context() const { return CurrencyContextProvider::contextOf(m_currency); }

    void classBegin() override {}
    void componentComplete() override {}

Q_SIGNALS:
    void storeChanged();
    void currencyChanged();
    void accountChanged();
    // The currency context was rebuilt, or another provider was set.
    void contextChanged();
    // Sign-in, the chosen ledger or the server's capabilities changed, or another client was set.
    void accountStateChanged();

protected:
    // Runs when another store (or none) is set, before `storeChanged`: drop the old store's live
    // queries and build the new one's here.
    virtual void storeAttached() {}

private:
    QPointer<LedgerStore> m_store;
    QPointer<CurrencyContextProvider> m_currency;
    QPointer<ServerAccountStore> m_account;
    QMetaObject::Connection m_currencyConnection;
    QList<QMetaObject::Connection> m_accountConnections;
};
