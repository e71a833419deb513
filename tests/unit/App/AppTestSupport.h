#pragma once

#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/ScreenEnvironment.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/StoreFixtures.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>

#include <gtest/gtest.h>

#include <memory>

// A screen's surroundings: an in-memory ledger store and a sync client on the standard preferences
// and an in-memory keychain, signed in or not.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::standard().clear();
        Clock::setNowForTesting(std::nullopt);
        store = std::make_unique<LedgerStore>(QString(), makeMemoryStore());
    }
    void TearDown() override { Clock::setNowForTesting(std::nullopt); }

    RecordContext& context() { return store->context(); }

    // A client that restores a session (when `signedIn`) and the given server contract at start.
    ServerAccountStore& account(bool signedIn = false, std::optional<qint64> contract = std::nullopt)
    {
        if (signedIn) {
            const ServerSession session{QStringLiteral("access"), QStringLiteral("refresh"),
                                        Clock::now() + std::chrono::hours(1),
                                        ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}};
            keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, ServerCoding::encode(session));
        }
        if (contract)
            Preferences::standard().setBytes(ServerAccountStore::capabilitiesKey,
                                             ServerCoding::encode(ServerCapabilities{*contract, std::nullopt}));
        m_account = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
        return *m_account;
    }

    std::shared_ptr<FinanceTransaction> addTransaction(double amount, Instant date, TransactionKind kind = TransactionKind::expense,
                                                       const QString& category = QStringLiteral("Продукты"),
                                                       std::optional<QString> currency = std::nullopt)
    {
        auto transaction = std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), amount, date, QString(), category, QStringLiteral("cart.fill"), QString(),
            QStringLiteral("auto"), false, kind, std::nullopt, std::move(currency), Clock::now());
        context().insert(transaction);
        return transaction;
    }

    std::shared_ptr<KeychainInMemory> keychain = std::make_shared<KeychainInMemory>();
    std::unique_ptr<LedgerStore> store;
    // What a screen hands its model; the tests fill in what each needs.
    ScreenEnvironment environment;

private:
    std::unique_ptr<ServerAccountStore> m_account;
};

// What a view reads of a list: the value under the role named `role`, row by row.
inline QVariantList roleValues(const QAbstractItemModel& model, const char* role)
{
    const int key = model.roleNames().key(QByteArray(role), -1);
    EXPECT_NE(key, -1) << "the list has no role " << role;
    QVariantList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, 0).data(key));
    return values;
}

inline QStringList roleTexts(const QAbstractItemModel& model, const char* role)
{
    QStringList texts;
    for (const QVariant& value : roleValues(model, role))
        texts.append(value.toString());
    return texts;
}
// A screen read in Russian on Moscow time, now at noon on 17 May 2024, with the currency context of
// its store.
class MoscowScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        Calendar::setTimeZoneForTesting(QTimeZone("Europe/Moscow"));
        Clock::setNowForTesting(Instants::fromSeconds(1715936400));
        provider.setStore(store.get());
    }
    void TearDown() override
    {
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // A new `Model` on the store, its currency context and `client`, made once the store's queued work has run.
    template <class Model>
    std::unique_ptr<Model> attached(ServerAccountStore& client)
    {
        finishEventLoopTurn();
        auto model = std::make_unique<Model>();
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
        environment.setAccount(&client);
        model->setEnvironment(&environment);
        return model;
    }

    CurrencyContextProvider provider;
};
