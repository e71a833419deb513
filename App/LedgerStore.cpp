/*
 * Ties a scope name to a record container whose ownership it shares.
 */
#include "App/LedgerStore.h"

LedgerStore::LedgerStore(QString scope, std::shared_ptr<RecordContainer> container, QObject* parent)
    : QObject(parent), m_scope(std::move(scope)), m_container(std::move(container))
{
}
