#pragma once

#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/EnvironmentFollower.h"
#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/ScreenEnvironment.h"
#include "App/ScreenKit/ScreenQueries.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// What every screen's model is handed by its screen: the environment with the open ledger's store,
// the shared currency context and the sync client. A screen model declares its live queries on
// `queries()`, which builds them on every store the environment brings, and recomputes what it
// shows on `queries().changed`, `contextChanged()` and `accountStateChanged()`, at most once per
// event-loop turn through `scheduleRefresh()`.
class ScreenModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    // Set from QML as the page's environment; the app's pages are always handed a ScreenEnvironment.
    Q_PROPERTY(PageEnvironment* environment READ environment WRITE setPageEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(ScreenEnvironment* screenEnvironment READ environment NOTIFY environmentChanged)

public:
    explicit ScreenModel(QObject* parent = nullptr);
    ~ScreenModel() override;

    ScreenEnvironment* environment() const { return m_follower.environment(); }
    void setEnvironment(ScreenEnvironment* environment);
    void setPageEnvironment(PageEnvironment* environment) { setEnvironment(qobject_cast<ScreenEnvironment*>(environment)); }

    LedgerStore* store() const { return environment() ? environment()->store() : nullptr; }
    CurrencyContextProvider* currency() const { return environment() ? environment()->currencyContext() : nullptr; }
    ServerAccountStore* account() const { return environment() ? environment()->account() : nullptr; }

    // The provider's context, or the default one while there is no provider.
    const CurrencyContext& context() const { return CurrencyContextProvider::contextOf(currency()); }

    ScreenQueries& queries() { return m_queries; }
    const ScreenQueries& queries() const { return m_queries; }

    // Recomputes what the screen shows now instead of at the end of the turn.
    void refresh();

    // While QML sets the first properties no refresh is scheduled; the completed component
    // refreshes at once, so that the first frame shows real figures. A screen that overrides
    // componentComplete calls this one first.
    void classBegin() override;
    void componentComplete() override;
    bool isComplete() const { return m_complete; }

Q_SIGNALS:
    void environmentChanged();
    // The currency context was rebuilt, or another provider was set.
    void contextChanged();
    // Sign-in, the chosen ledger or the server's capabilities changed, or another client was set.
    void accountStateChanged();

protected:
    // Runs after the queries were built on another store (or dropped for none).
    virtual void storeAttached() {}
    // What refresh() recomputes; nothing by default.
    virtual void recompute() {}
    // One refresh at the end of this event-loop turn, however often asked for in it; a refresh()
    // before then answers it.
    void scheduleRefresh();

private:
    void followStore();
    void followCurrency();
    void followAccount();

    EnvironmentFollower m_follower;
    ScreenQueries m_queries;
    QMetaObject::Connection m_currencyConnection;
    QList<QMetaObject::Connection> m_accountConnections;
    bool m_complete = true;
    bool m_refreshScheduled = false;
};
