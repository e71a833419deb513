#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// Why the keychain did not hand out or take an item.
enum class KeychainFailure {
    // Nothing answers for the keychain: no session bus, no secret service, no answer in time.
    unavailable,
    // The keychain is locked and could not be unlocked here (no prompt can be shown, or it was dismissed).
    locked,
    // The keychain answered and refused.
    refused,
};

// Generic-password items by service and account. Calls block until the keychain answers.
class KeychainBackend {
public:
    virtual ~KeychainBackend() = default;

    // The item's data; absent when there is none or the keychain does not hand it out.
    virtual std::optional<QByteArray> read(const QString& service, const QString& account) = 0;
    // Adds an item; false unless the keychain reports success.
    virtual bool add(const QString& service, const QString& account, const QByteArray& data) = 0;
    // Removes the item if there is one; the outcome is not reported.
    virtual void remove(const QString& service, const QString& account) = 0;
    // Why the latest read or add came back empty or false; absent after one that succeeded and
    // after a read that found no item.
    virtual std::optional<KeychainFailure> lastFailure() const = 0;

    // The desktop's secret service.
    static std::shared_ptr<KeychainBackend> system();
};
