/*
 * Keeps the declared queries built on the current store. Handles reach their query by index
 * through its entry, so they stay valid when the query inside is replaced. A destroyed query takes
 * its connections with it, and build() connects the new one.
 */
#include "App/ScreenKit/ScreenQueries.h"

ScreenQueries::ScreenQueries(QObject* parent) : QObject(parent) {}

ScreenQueries::~ScreenQueries() = default;

void ScreenQueries::build(Entry& entry)
{
    entry.query = entry.make(m_store->context());
    LiveQueryBase* query = entry.query.get();
    if (entry.onChange)
        connect(query, &LiveQueryBase::changed, this, [query, onChange = entry.onChange] { onChange(*query); });
    connect(query, &LiveQueryBase::changed, this, &ScreenQueries::changed);
}

void ScreenQueries::setStore(LedgerStore* store)
{
    if (store == m_store)
        return;
    // Set before the loop because build() takes its context from m_store.
    m_store = store;
    for (Entry& entry : m_entries) {
        entry.query.reset();
        if (store)
            build(entry);
    }
    Q_EMIT storeReplaced();
    Q_EMIT changed();
}

void ScreenQueries::rebuild(std::size_t index)
{
    Entry& entry = m_entries[index];
    entry.query.reset();
    if (m_store)
        build(entry);
    Q_EMIT changed();
}
