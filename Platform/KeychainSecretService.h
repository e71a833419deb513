#pragma once

#include "Platform/KeychainBackend.h"

#include <QString>

#include <chrono>

// The desktop secret service (libsecret, as gnome-keyring provides it) through QtKeychain.
//
// libsecret has no "after first unlock, this device only" class. Items go to the default
// collection, which is encrypted at rest with the user's login secret and unlocked at login: like
// "after first unlock" they are readable from then on, but the collection can be locked again, and
// then reads fail until it is unlocked. Nothing binds an item to the device beyond the keyring
// file in the user's home folder, so a copied home folder carries it along. There is never a
// plain-text fallback.
//
// Items of an installation that keeps its files in a folder of its own (TALLISK_DATA_DIR) carry that
// folder in their service name, so a second copy of the app does not read, replace or delete the
// first one's session. Without one, services are named as given: existing items stay where they are.
class KeychainSecretService final : public KeychainBackend {
public:
    explicit KeychainSecretService(const QString& folder = QString());

    std::optional<QByteArray> read(const QString& service, const QString& account) override;
    bool add(const QString& service, const QString& account, const QByteArray& data) override;
    void remove(const QString& service, const QString& account) override;
    std::optional<KeychainFailure> lastFailure() const override { return m_lastFailure; }

    // A keychain that has not answered by then counts as failed, so a prompt nobody can see
    // cannot hang the app.
    static constexpr std::chrono::seconds kAnswerTimeout{20};

private:
    std::optional<KeychainFailure> m_lastFailure;
    QString m_serviceSuffix;
};
