#pragma once

#include "Platform/KeychainBackend.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The sync client's items in the keychain, under the service "TalliskServer".
class KeychainStore {
public:
    static inline const QString service = QStringLiteral("TalliskServer");

    explicit KeychainStore(std::shared_ptr<KeychainBackend> backend) : m_backend(std::move(backend)) {}

    // The item's bytes; absent unless the keychain hands them out.
    std::optional<QByteArray> read(const QString& account) const;
    // Replaces the item: any old one is removed first, then the new one added. Throws
    // ServerSyncError "Не удалось сохранить сессию в Keychain." when the add does not succeed.
    void write(const QByteArray& data, const QString& key) const;
    // Removes the item; whether there was one is not reported.
    void remove(const QString& account) const;
    // Why the latest read or write did not succeed; absent after one that did, and after a read
    // that found no item.
    std::optional<KeychainFailure> lastFailure() const { return m_backend->lastFailure(); }

    // The failure as the user reads it, one sentence: "Keychain заблокирован." and the like.
    static QString describe(KeychainFailure failure);

private:
    std::shared_ptr<KeychainBackend> m_backend;
};
