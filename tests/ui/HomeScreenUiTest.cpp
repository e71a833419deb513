/*
 * Drives the real app window from its home screen: the balance card, the recent list, the switch
 * between ledger stores, the sync loop and the colour theme. The tests act by taps or by writing
 * records and preferences, and then read what the window shows. The window may catch up with a
 * change later, so a check after a change waits for the expected state first, and the plain checks
 * that follow rely on that wait.
 */
#include "App/Home/HomeScreenModel.h"
#include "Shared/LedgerSelection.h"
#include "tests/ui/AppWindowFixture.h"

#include <QPointer>

namespace {

using HomeScreenUi = AppWindowTest;

TEST_F(HomeScreenUi, AnEmptyStoreShowsZeroTheEntriesAndNoRecentOperations)
{
    show();

    // The amounts use a no-break space, both before the sign and between groups of digits, so a
    // plain space in the expected text would not match.
    EXPECT_EQ(text(QStringLiteral("balanceText")), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("incomeTileAmount")), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("expenseTileAmount")), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Баланс"));
    EXPECT_FALSE(visibleItem(QStringLiteral("recentHeading")));
    EXPECT_EQ(countVisible(QStringLiteral("recentRow")), 0);
    EXPECT_FALSE(visibleItem(QStringLiteral("missingRateWarning")));
    // Signed out: every entry but the accounts.
    EXPECT_FALSE(visibleItem(QStringLiteral("entryAccounts")));
    for (const char* entry : {"entryAnalytics", "entryTransactions", "entryBudgets", "entryCategories",
                              "entryBalanceAdjustment", "entrySettings"})
        EXPECT_TRUE(visibleItem(QString::fromLatin1(entry))) << entry;
}

TEST_F(HomeScreenUi, RecordsAddedThroughTheStoreShowOnTheCardAndInTheList)
{
    show();

    addTransaction(personalStore(), 1500, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now() - std::chrono::minutes(5));

    // The balance reaches 1500 - 250 = 1250 only once both records are in, so the checks below
    // need no wait of their own.
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("1\u00a0250\u00a0₽"); }))
        << text(QStringLiteral("balanceText")).toStdString();
    EXPECT_EQ(countVisible(QStringLiteral("recentRow")), 2);
    EXPECT_TRUE(visibleItem(QStringLiteral("recentHeading")));
    const auto names = items(QStringLiteral("recentName"));
    ASSERT_EQ(names.size(), 2);
    // The newer record comes first: the income is dated now, the expense five minutes earlier.
    EXPECT_EQ(names[0]->property("text").toString(), QStringLiteral("Зарплата"));
    EXPECT_EQ(text(QStringLiteral("expenseTileAmount")), QStringLiteral("250\u00a0₽"));
}

TEST_F(HomeScreenUi, SwitchingTheScopeBuildsTheScreensAgainOnTheOtherStore)
{
    addTransaction(personalStore(), 99, TransactionKind::income, QStringLiteral("Подарок"), Clock::now());
    LedgerStore* personal = app->store();
    show();
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("99\u00a0₽"); }));
    // A QPointer turns null when its object is destroyed, which is how the test sees that the old
    // home screen is really gone.
    QPointer<HomeScreenModel> firstHome = window->findChild<HomeScreenModel*>();
    tap(QStringLiteral("entrySettings"));
    ASSERT_TRUE(waitFor([&] { return depth() == 2; }));
    // With a screen pushed and a sheet over it, the switch below has both a stack and a sheet to
    // clear.
    QMetaObject::invokeMethod(find(QStringLiteral("navigation")), "presentSheet",
                              Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/WatchAnalyticsView.qml"))),
                              Q_ARG(QVariant, QVariantMap()));
    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }));

    Preferences::standard().setString(LedgerSelection::scopeKey, QStringLiteral("0123456789abcdef0123456789abcdef"));

    EXPECT_TRUE(waitFor([&] { return firstHome.isNull(); }));
    EXPECT_EQ(depth(), 1);
    EXPECT_FALSE(find(QStringLiteral("navigation"))->property("sheetShown").toBool());
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("0\u00a0₽"); }));
    EXPECT_NE(app->store(), personal);
    EXPECT_EQ(app->containers().items().size(), 2u);

    Preferences::standard().setString(LedgerSelection::scopeKey, QString());

    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("balanceText")) == QStringLiteral("99\u00a0₽"); }));
    EXPECT_EQ(app->store(), personal);
    // Still two: going back takes up the first container again instead of opening a third.
    EXPECT_EQ(app->containers().items().size(), 2u);
}

TEST_F(HomeScreenUi, TheSyncLoopRunsOnlyWhileTheHomeScreenIsOnTop)
{
    show();
    auto* home = window->findChild<HomeScreenModel*>();
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->periodicSync().isRunning());

    tap(QStringLiteral("entryBudgets"));
    // The model outlives the push: the same pointer is asked again after going back, and only the
    // loop stops in between.
    EXPECT_TRUE(waitFor([&] { return !home->periodicSync().isRunning(); }));
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Бюджеты"));

    tap(QStringLiteral("navigationBack"));
    EXPECT_TRUE(waitFor([&] { return home->periodicSync().isRunning(); }));
    EXPECT_EQ(depth(), 1);
}

TEST_F(HomeScreenUi, TheThemePreferenceForcesTheSchemeOrFollowsTheDevice)
{
    // Set before the window shows, so the first background read is the dark one that later steps
    // compare with.
    app->setDeviceDark(true);
    show();
    const QColor darkBackground = window->color();

    Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("light"));
    EXPECT_TRUE(waitFor([&] { return window->color() != darkBackground; }));
    const QColor lightBackground = window->color();
    EXPECT_GT(lightBackground.lightness(), darkBackground.lightness());

    // Only the exact raw values count.
    Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("Light"));
    // An unknown value falls back to the device, which is dark here and turns light below with the
    // preference unchanged.
    EXPECT_TRUE(waitFor([&] { return window->color() == darkBackground; }));
    app->setDeviceDark(false);
    EXPECT_TRUE(waitFor([&] { return window->color() == lightBackground; }));
    // The device is light by now, so a dark window can only come from the preference.
    Preferences::standard().setString(AppThemes::preferenceKey, QStringLiteral("dark"));
    EXPECT_TRUE(waitFor([&] { return window->color() == darkBackground; }));
}

} // namespace
