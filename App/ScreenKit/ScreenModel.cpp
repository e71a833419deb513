/*
 * Keeps a screen's model attached to whatever its environment currently holds. A new environment,
 * or a change inside the current one, leads to the follow methods, which move the queries and
 * signal connections to the new objects. Subclasses react to the resulting signals and ask for a
 * recompute, which waits in the event queue unless refresh() comes first.
 */
#include "App/ScreenKit/ScreenModel.h"

ScreenModel::ScreenModel(QObject* parent)
    : QObject(parent),
      m_follower(this, {[this] { followStore(); }, [this] { followCurrency(); }, [this] { followAccount(); }})
{
}

ScreenModel::~ScreenModel() = default;

void ScreenModel::refresh()
{
    // Cleared before recompute(), so a queued call still waiting finds nothing to do, while a
    // refresh asked for during recompute() can be queued anew.
    m_refreshScheduled = false;
    recompute();
}

void ScreenModel::classBegin() { m_complete = false; }

void ScreenModel::componentComplete()
{
    m_complete = true;
    refresh();
}

void ScreenModel::scheduleRefresh()
{
    if (m_refreshScheduled || !m_complete)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_refreshScheduled)
            refresh();
    }, Qt::QueuedConnection);
}

void ScreenModel::setEnvironment(ScreenEnvironment* environment)
{
    if (!m_follower.follow(environment))
        return;
    followStore();
    followCurrency();
    followAccount();
    Q_EMIT environmentChanged();
}

void ScreenModel::followStore()
{
    // Compared with the store the queries are on, so a new environment with the same store
    // rebuilds nothing.
    if (store() == m_queries.store())
        return;
    m_queries.setStore(store());
    storeAttached();
}

void ScreenModel::followCurrency()
{
    // Otherwise a replaced provider would go on raising contextChanged().
    disconnect(m_currencyConnection);
    if (CurrencyContextProvider* provider = currency())
        m_currencyConnection = connect(provider, &CurrencyContextProvider::contextChanged, this, &ScreenModel::contextChanged);
    Q_EMIT contextChanged();
}

void ScreenModel::followAccount()
{
    for (const auto& connection : std::as_const(m_accountConnections))
        disconnect(connection);
    m_accountConnections.clear();
    if (ServerAccountStore* client = account()) {
        for (auto signal : {&ServerAccountStore::signedInEmailChanged, &ServerAccountStore::ledgerIDChanged,
                            &ServerAccountStore::ledgerNameChanged, &ServerAccountStore::supportsAccountsChanged})
            m_accountConnections.append(connect(client, signal, this, &ScreenModel::accountStateChanged));
    }
    Q_EMIT accountStateChanged();
}
