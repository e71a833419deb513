/*
 * Checks how ledger stores are named, opened, cached and replaced when they cannot be opened, and
 * how the theme and palette values are read. A scope string leads through
 * TalliskModelContainer::make to a file on disk or to an in-memory recovery store, while
 * LedgerContainers keeps one container per scope. Preferences, the store directory and the opener
 * used for testing are shared by the process, so the fixture resets them before each store test.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/Preferences.h"
#include "Shared/AppTheme.h"
#include "Shared/LedgerContainers.h"
#include "Shared/LedgerSelection.h"
#include "Shared/TalliskModelContainer.h"
#include "Shared/TalliskPalette.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class LedgerStoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::standard().clear();
        QDir(RecordContainer::directory()).removeRecursively();
        // Passing nullptr drops a replacement opener, so the next make() opens stores in the
        // ordinary way.
        TalliskModelContainer::setOpenerForTesting(nullptr);
    }
    void TearDown() override { TalliskModelContainer::setOpenerForTesting(nullptr); }

    // Writes 6000 bytes (20 characters, 300 times) that cannot be opened as a store and returns
    // them for a later comparison. The directory is created first because SetUp removed it. The
    // QFile is closed when the function returns, so the bytes are on disk before a container looks
    // at them.
    static QByteArray writeGarbage(const QString& path)
    {
        QDir().mkpath(RecordContainer::directory());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        const QByteArray bytes = QByteArray("this is no database ").repeated(300);
        file.write(bytes);
        return bytes;
    }
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
};

TEST_F(LedgerStoresTest, StoresAreNamedByScope)
{
    auto personal = TalliskModelContainer::make(QString());
    auto shared = TalliskModelContainer::make(QStringLiteral("0123456789abcdef0123456789abcdef"));

    // An empty scope means the personal ledger, whose configuration has no name; a shared one is
    // named after its scope.
    EXPECT_FALSE(personal->configuration().name.has_value());
    EXPECT_FALSE(personal->configuration().isStoredInMemoryOnly);
    EXPECT_EQ(shared->configuration().name, QStringLiteral("TalliskLedger-0123456789abcdef0123456789abcdef"));
    EXPECT_TRUE(QFile::exists(shared->filePath()));
    EXPECT_NE(personal->filePath(), shared->filePath());
    // An ASSERT, because front() below needs a non-empty list. Adding or removing an entity means
    // changing this count.
    ASSERT_EQ(TalliskModelContainer::schema().entities.size(), 8u);
    EXPECT_EQ(TalliskModelContainer::schema().entities.front()->name, "FinanceTransaction");
    EXPECT_EQ(TalliskModelContainer::schema().version, QStringLiteral("1.0.0"));
}

TEST_F(LedgerStoresTest, AnUnreadableStoreFallsBackToAnEmptyRecoveryStoreAndStaysOnDisk)
{
    const QString scope = QStringLiteral("fedcba9876543210fedcba9876543210");
    const QByteArray personalBytes = writeGarbage(RecordContainer::filePathFor(std::nullopt));
    const QByteArray sharedBytes = writeGarbage(RecordContainer::filePathFor(QStringLiteral("TalliskLedger-") + scope));

    auto personal = TalliskModelContainer::make(QString());
    auto shared = TalliskModelContainer::make(scope);

    EXPECT_TRUE(personal->configuration().isStoredInMemoryOnly);
    EXPECT_EQ(personal->configuration().name, QStringLiteral("TalliskRecovery"));
    EXPECT_TRUE(shared->configuration().isStoredInMemoryOnly);
    EXPECT_EQ(shared->configuration().name, QStringLiteral("TalliskRecovery-") + scope);
    EXPECT_EQ(personal->mainContext().count<FinanceTransaction>(), 0);
    // Saving a record into the recovery store must not touch the damaged file, so the byte
    // comparisons below come after a real write.
    personal->mainContext().insert(std::make_shared<FinanceTransaction>());
    personal->mainContext().save();
    EXPECT_EQ(contents(RecordContainer::filePathFor(std::nullopt)), personalBytes);
    EXPECT_EQ(contents(RecordContainer::filePathFor(QStringLiteral("TalliskLedger-") + scope)), sharedBytes);
}

TEST_F(LedgerStoresTest, AScopeNotInItsHexFormOpensNoFile)
{
    // A scope must be exactly 32 lower-case hex digits. The entries break that in turn by path
    // characters, upper case, 31 characters, 33 characters, the letter g, and a slash inside an
    // otherwise fitting length of 32.
    const QString scopes[] = {
        QStringLiteral("../../elsewhere"),
        QStringLiteral("0123456789ABCDEF0123456789ABCDEF"),
        QStringLiteral("0123456789abcdef0123456789abcde"),
        QStringLiteral("0123456789abcdef0123456789abcdef0"),
        QStringLiteral("0123456789abcdef0123456789abcdeg"),
        QStringLiteral("0123456789abcdef/123456789abcdef"),
    };
    for (const QString& scope : scopes) {
        auto container = TalliskModelContainer::make(scope);
        EXPECT_TRUE(container->configuration().isStoredInMemoryOnly) << scope.toStdString();
        EXPECT_EQ(container->configuration().name, QStringLiteral("TalliskRecovery-") + scope);
    }
    EXPECT_TRUE(QDir(RecordContainer::directory()).entryList(QDir::Files).isEmpty());
}

TEST_F(LedgerStoresTest, EachScopeIsOpenedOnceAndReused)
{
    int opens = 0;
    // Counts the calls and then opens the real store, so the containers behave as usual. The
    // lambda refers to a local counter; TearDown removes it before another test can call it.
    TalliskModelContainer::setOpenerForTesting([&](const Schema& schema, const StoreConfiguration& configuration) {
        ++opens;
        return RecordContainer::open(schema, configuration);
    });
    LedgerContainers containers;

    auto personal = containers.container(QString());
    auto shared = containers.container(QStringLiteral("abcdef0123456789abcdef0123456789"));
    auto personalAgain = containers.container(QString());

    EXPECT_EQ(personal, personalAgain);
    EXPECT_NE(personal, shared);
    // Three requests, two opens: the second request for the personal ledger is answered from the
    // containers already held.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(containers.items().size(), 2u);
}

TEST_F(LedgerStoresTest, AFailedRecoveryStopsTheAppWithTheStoreMessage)
{
    // In this style the child process runs the test binary afresh instead of carrying on from a
    // fork, which matters once threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The throwing opener is installed inside the statement, so it exists in the child process
    // alone. It fails on each call, so opening the recovery store fails as well and the process
    // has to end with the message.
    EXPECT_DEATH(
        {
            TalliskModelContainer::setOpenerForTesting([](const Schema&, const StoreConfiguration&) -> std::shared_ptr<RecordContainer> {
                throw StoreError("out of memory");
            });
            TalliskModelContainer::make(QString());
        },
        "Не удалось создать хранилище Tallisk: out of memory");
}

TEST_F(LedgerStoresTest, KeySuffixFollowsTheScopePreferenceAtOnce)
{
    EXPECT_EQ(LedgerSelection::keySuffix(), QString());
    Preferences::standard().setString(LedgerSelection::scopeKey, QString());
    EXPECT_EQ(LedgerSelection::keySuffix(), QString());
    // The key is spelled out here instead of using scopeKey, which pins the name under which the
    // preference is stored.
    Preferences::standard().setString(QStringLiteral("tallisk.server.ledger.scope"), QStringLiteral("0a1b"));
    EXPECT_EQ(LedgerSelection::keySuffix(), QStringLiteral(".ledger.0a1b"));
    Preferences::standard().remove(LedgerSelection::scopeKey);
    EXPECT_EQ(LedgerSelection::keySuffix(), QString());
}

TEST(AppTheme, OnlyExactLightAndDarkForceAScheme)
{
    using S = AppThemes::ColorScheme;
    EXPECT_EQ(AppThemes::preferredScheme(QStringLiteral("light")), S::light);
    EXPECT_EQ(AppThemes::preferredScheme(QStringLiteral("dark")), S::dark);
    // Matching is exact, so "Dark" follows the device just as an unknown word does.
    for (const char* other : {"system", "Dark", "", "sepia"})
        EXPECT_EQ(AppThemes::preferredScheme(QString::fromUtf8(other)), S::followDevice) << other;
    EXPECT_EQ(AppThemes::fromRawValue(QStringLiteral("system")), AppTheme::system);
    EXPECT_FALSE(AppThemes::fromRawValue(QStringLiteral("Light")));
}

TEST(TalliskPalette, ColoursAreExactFractionsOf255)
{
    // Turns the fractions back into bytes, padded to two hex digits: a red of 127/255 gives 127,
    // then "7f", then "7F".
    const auto hex = [](const DisplayColor& c) {
        return QStringLiteral("#%1%2%3")
            .arg(qRound(c.red * 255), 2, 16, QLatin1Char('0'))
            .arg(qRound(c.green * 255), 2, 16, QLatin1Char('0'))
            .arg(qRound(c.blue * 255), 2, 16, QLatin1Char('0'))
            .toUpper();
    };
    EXPECT_EQ(hex(TalliskPalette::accent()), QStringLiteral("#7FD6B9"));
    EXPECT_EQ(hex(TalliskPalette::forest()), QStringLiteral("#356859"));
    EXPECT_EQ(hex(TalliskPalette::cardTop()), QStringLiteral("#3F7D6B"));
    EXPECT_EQ(hex(TalliskPalette::cardBottom()), QStringLiteral("#1A4A3E"));
    EXPECT_EQ(hex(TalliskPalette::mint()), QStringLiteral("#BDF7E3"));
    EXPECT_EQ(hex(TalliskPalette::income()), QStringLiteral("#26B3A3"));
    EXPECT_EQ(hex(TalliskPalette::expense()), QStringLiteral("#FF6E40"));
    // The hex check rounds, so 0.498 would also pass as 7F; this compares the fraction itself.
    EXPECT_EQ(TalliskPalette::accent().red, 127 / 255.0);
}

} // namespace
