#pragma once

#include "Platform/KeychainBackend.h"

#include <QHash>
#include <QStringList>

// A keychain held in memory, for tests: it can be told to refuse additions or to fail as a desktop
// keychain does, and records every call.
class KeychainInMemory final : public KeychainBackend {
public:
    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool add(const QString& service, const QString& account, const QByteArray& data) override;
    void remove(const QString& service, const QString& account) override;
    std::optional<KeychainFailure> lastFailure() const override { return m_lastFailure; }

    // When set, add() stores nothing and reports failure.
    void setRefusesAdds(bool refuses) { m_refusesAdds = refuses; }
    // When set, reads hand out nothing and adds store nothing, both failing for this reason (as a
    // locked or missing keychain does); removals do nothing.
    void setFailure(std::optional<KeychainFailure> failure) { m_failure = failure; }
    bool contains(const QString& service, const QString& account) const;
    // "read", "add", "remove" followed by " service/account", in call order.
    const QStringList& calls() const { return m_calls; }

private:
    static QString itemKey(const QString& service, const QString& account) { return service + u'/' + account; }

    QHash<QString, QByteArray> m_items;
    QStringList m_calls;
    bool m_refusesAdds = false;
    std::optional<KeychainFailure> m_failure;
    std::optional<KeychainFailure> m_lastFailure;
};
