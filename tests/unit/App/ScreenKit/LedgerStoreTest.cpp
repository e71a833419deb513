/*
 * Checks what LedgerStore tells the user when records or settings can't be kept, and how damage in
 * a store file is found after start. The first suite opens stores with each mix of recovery store
 * and unwritable preferences and compares the line from problem(). The integrity suite writes a
 * store, damages its end and starts TalliskWatchApp on it: the store opens without complaint,
 * firstFrameShown() allows the check, and the result arrives later through the event loop. Both
 * the app and the fixture use the standard preferences, so these are cleared around every
 * integrity test.
 */
#include "App/Runtime/TalliskWatchApp.h"
#include "App/ScreenKit/LedgerStore.h"
#include "Models/FinanceTransaction.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/StoreFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct ProblemCase {
    bool recoveryStore;
    bool preferencesWritable;
    // The expected text of problem(); empty when both records and settings will be kept.
    const char* line;
};

void PrintTo(const ProblemCase& c, std::ostream* out) { *out << (c.line[0] ? c.line : "(no line)"); }

class LedgerStoreProblem : public ::testing::TestWithParam<ProblemCase> {};

// One line says what of this run will not be kept: the records, the settings, or both.
TEST_P(LedgerStoreProblem, TheStoreLineCoversTheRecordsAndTheSettings)
{
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The unwritable case asks for a file below "blocker", which is itself a plain file and not a
    // folder, so the path can't be created on any platform or by any user.
    Preferences preferences(GetParam().preferencesWritable ? QString() : blocker.fileName() + QStringLiteral("/preferences.sqlite"));
    StoreConfiguration configuration{std::nullopt, true, true};
    // The recovery case differs from the normal one in nothing but this name.
    if (GetParam().recoveryStore)
        configuration.name = QStringLiteral("TalliskRecovery");
    LedgerStore store(QString(), RecordContainer::open(TalliskModelContainer::schema(), configuration), &preferences);

    EXPECT_EQ(preferences.isWritable(), GetParam().preferencesWritable);
    EXPECT_EQ(store.problem(), QString::fromUtf8(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LedgerStoreProblem,
    ::testing::Values(ProblemCase{false, true, ""},
                      ProblemCase{true, true, "Хранилище не открылось: записи этого запуска не сохранятся"},
                      ProblemCase{false, false, "Файл настроек не открылся: настройки этого запуска не сохранятся"},
                      ProblemCase{true, false, "Хранилище не открылось: записи и настройки этого запуска не сохранятся"}));

// Writes a store of `scope` with 2000 operations, closes it and overwrites its last pages.
void writeDamagedStore(const QString& scope)
{
    {
        auto earlier = TalliskModelContainer::make(scope);
        for (int i = 0; i < 2000; ++i) {
            auto operation = std::make_shared<FinanceTransaction>();
            operation->setAmount(i);
            operation->setNote(QStringLiteral("operation %1").arg(i));
            earlier->mainContext().insert(operation);
        }
        earlier->mainContext().save();
    }
    // The block above has ended, so the store is closed and can't write over the damage. An empty
    // scope stands for the store without a name of its own.
    QFile file(RecordContainer::filePathFor(scope.isEmpty() ? std::nullopt : std::optional(QStringLiteral("TalliskLedger-") + scope)));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Makes sure the file is well over 16 pages of 4096 bytes, so that overwriting the last two
    // (8192 bytes) leaves its beginning intact and the store can still open.
    ASSERT_GT(file.size(), 16 * 4096);
    file.seek(file.size() - 2 * 4096);
    file.write(QByteArray(2 * 4096, '\xff'));
}

class LedgerStoreIntegrity : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removes store files left by an earlier test, which may be damaged on purpose.
        QDir(RecordContainer::directory()).removeRecursively();
        Preferences::standard().clear();
        TalliskModelContainer::setOpenerForTesting(nullptr);
    }
    void TearDown() override { Preferences::standard().clear(); }

    ServerAccountStore account{Preferences::standard(), std::make_shared<KeychainInMemory>()};
};

// A store closed cleanly and damaged before the next start opens at once; the check the app runs
// after its first frame finds the damage, and from then on the store line says so and saves fail.
TEST_F(LedgerStoreIntegrity, DamageFoundAfterTheFirstFrameShowsOnTheStoreLineAndStopsSaves)
{
    writeDamagedStore(QString());
    TalliskWatchApp app(Preferences::standard(), account);

    LedgerStore* store = app.store();
    // Both values are taken before firstFrameShown(), because the check it starts changes what
    // problem() returns. They show that opening neither read the whole file nor noticed the
    // damage.
    const QString atStart = store->problem();
    const bool wholeFileReadAtOpen = store->container()->wasCheckedAtOpen();
    app.firstFrameShown();
    // Runs the event loop until the line appears, for a minute at most.
    const bool found = QTest::qWaitFor([&] { return !store->problem().isEmpty(); }, 60000);

    EXPECT_EQ(atStart, QString());
    EXPECT_FALSE(wholeFileReadAtOpen);
    ASSERT_TRUE(found);
    EXPECT_EQ(store->problem(), QStringLiteral("Не удалось сохранить изменения: файл хранилища повреждён"));
    store->context().insert(std::make_shared<FinanceTransaction>());
    EXPECT_THROW(store->context().save(), StoreError);
    EXPECT_EQ(store->problem(), QStringLiteral("Не удалось сохранить изменения: файл хранилища повреждён"));
}

// The store of a ledger chosen later is checked soon after it opens.
TEST_F(LedgerStoreIntegrity, AStoreOpenedAfterTheFirstFrameIsCheckedToo)
{
    const QString scope = QStringLiteral("0123456789abcdef0123456789abcdef");
    writeDamagedStore(scope);
    TalliskWatchApp app(Preferences::standard(), account);
    // Opens the undamaged default ledger first, so the damaged one is opened only after the first
    // frame has been shown.
    app.store();
    app.firstFrameShown();

    ASSERT_TRUE(Preferences::standard().setString(LedgerSelection::scopeKey, scope));
    // Asked for again after the scope changed: store() now has to return the store of the new
    // ledger.
    LedgerStore* store = app.store();
    ASSERT_EQ(store->scope(), scope);
    const QString atOpen = store->problem();
    const bool found = QTest::qWaitFor([&] { return !store->problem().isEmpty(); }, 60000);

    EXPECT_EQ(atOpen, QString());
    ASSERT_TRUE(found);
    EXPECT_EQ(store->problem(), QStringLiteral("Не удалось сохранить изменения: файл хранилища повреждён"));
}

} // namespace
