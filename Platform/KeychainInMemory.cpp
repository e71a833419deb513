/*
 * Keeps items in a hash keyed by service and account, and records each call before any check, so
 * failed calls show up in the record too. read() and add() replace the last failure on every call,
 * while remove() leaves it as it was.
 */
#include "Platform/KeychainInMemory.h"

std::optional<QByteArray> KeychainInMemory::read(const QString& service, const QString& account)
{
    m_calls << QStringLiteral("read ") + itemKey(service, account);
    // Copying the configured failure also clears an older one, so a read that finds no item
    // reports none.
    m_lastFailure = m_failure;
    if (m_failure)
        return std::nullopt;
    const auto it = m_items.constFind(itemKey(service, account));
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

bool KeychainInMemory::add(const QString& service, const QString& account, const QByteArray& data)
{
    m_calls << QStringLiteral("add ") + itemKey(service, account);
    m_lastFailure = m_failure;
    if (m_failure)
        return false;
    // Like a real keychain, an existing item is not overwritten by an add.
    if (m_refusesAdds || m_items.contains(itemKey(service, account))) {
        m_lastFailure = KeychainFailure::refused;
        return false;
    }
    m_items.insert(itemKey(service, account), data);
    return true;
}

void KeychainInMemory::remove(const QString& service, const QString& account)
{
    m_calls << QStringLiteral("remove ") + itemKey(service, account);
    if (m_failure)
        return;
    m_items.remove(itemKey(service, account));
}

bool KeychainInMemory::contains(const QString& service, const QString& account) const
{
    return m_items.contains(itemKey(service, account));
}
