/*
 * Checks the figures, lists and entries that the home screen model derives from the store, the
 * currency context, the server account, the clock and the time zone. The first tests call the
 * month, tint and missing-rate rules directly; the later ones build a model, connect it to the
 * fixture's environment and read its properties back. Store changes reach the figures through the
 * event loop, so a test finishes a turn between a change and its check. Locale and zone overrides
 * outlive a single test, so a test here that sets one also clears it.
 */
#include "App/Home/HomeScreenModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/TransactionTint.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceCategory.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/TalliskPalette.h"
#include "Utilities/FinanceMonth.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"
#include "tests/unit/App/Budgets/BudgetTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTimeZone>

namespace {

// Turns a wall-clock time in the zone into an instant, so expectations can be written in local
// terms: midnight on 1 May 2024 in Moscow is 21:00 UTC on 30 April.
Instant local(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return Instants::fromMillis(QDateTime(QDate(year, month, day), QTime(hour, minute, second), zone).toMSecsSinceEpoch());
}

struct MonthCase {
    const char* zone;
    // Now, and the first local midnight of its month and of the next.
    int year, month, day;
    // The year is given separately because December rolls over: 31 December 2024 expects an end in
    // January 2025.
    int nextYear, nextMonth;
};

class MonthIntervalTest : public ::testing::TestWithParam<MonthCase> {
protected:
    // Runs after a failed check too, so one case's zone cannot leak into the next test.
    void TearDown() override { Calendar::setTimeZoneForTesting(std::nullopt); }
};

TEST_P(MonthIntervalTest, StartsAtTheFirstLocalMidnightAndEndsAtTheNextMonths)
{
    const MonthCase& c = GetParam();
    const QTimeZone zone(c.zone);
    Calendar::setTimeZoneForTesting(zone);

    // Half past one in the afternoon is neither end of the month, so the start has to be worked
    // out and cannot be the input handed back.
    const DateInterval month = FinanceMonth::monthInterval(local(zone, c.year, c.month, c.day, 13, 30));

    EXPECT_EQ(month.start, local(zone, c.year, c.month, 1));
    // The end is the next local midnight of a first day, not a fixed number of hours later. New
    // York's March 2024 has 743 hours instead of 744, and Berlin's October 745, so adding 31 times
    // 24 hours would miss by one.
    EXPECT_EQ(month.end, local(zone, c.nextYear, c.nextMonth, 1));
}

INSTANTIATE_TEST_SUITE_P(Zones, MonthIntervalTest,
                         ::testing::Values(MonthCase{"Europe/Moscow", 2024, 5, 17, 2024, 6},
                                           MonthCase{"UTC", 2024, 12, 31, 2025, 1},
                                           // Spring forward and fall back inside the month.
                                           MonthCase{"America/New_York", 2024, 3, 20, 2024, 4},
                                           MonthCase{"Europe/Berlin", 2024, 10, 28, 2024, 11},
                                           MonthCase{"Pacific/Auckland", 2024, 2, 29, 2024, 3}));

TEST(MonthInterval, WithoutAUsableZoneIsThirtyDaysFromNow)
{
    // No such zone exists, which leaves no local midnight to compute and forces the fallback.
    Calendar::setTimeZoneForTesting(QTimeZone("Not/AZone"));
    const Instant now = Instants::fromSeconds(1700000000);

    const DateInterval month = FinanceMonth::monthInterval(now);

    // Cleared before the checks, as this test has no fixture to do it at the end.
    Calendar::setTimeZoneForTesting(std::nullopt);
    EXPECT_EQ(month.start, now);
    // 2592000 seconds are 30 times 86400, counted from now itself and not from the start of a day.
    EXPECT_EQ(month.end, now + std::chrono::seconds(2592000));
}

// The expected tint shows which rule won. A colour name other than "auto" goes first, so "orange"
// with Зарплата stays orange; "auto" hands the choice to the category name; a category without a
// tint of its own, or an empty name, ends at forest.
struct TintCase {
    const char* colorName;
    const char* categoryName;
    DisplayColor expected;
};

class TransactionTintTest : public ::testing::TestWithParam<TintCase> {};

TEST_P(TransactionTintTest, FollowsColourNameThenBuiltInCategoryThenForest)
{
    const TintCase& c = GetParam();
    FinanceTransaction transaction;
    transaction.setCategoryColorName(QString::fromUtf8(c.colorName));
    transaction.setCategoryName(QString::fromUtf8(c.categoryName));

    EXPECT_EQ(transactionTint(transaction), c.expected);
}

using S = DisplayColor::System;
INSTANTIATE_TEST_SUITE_P(Rules, TransactionTintTest,
                         ::testing::Values(TintCase{"orange", "Зарплата", DisplayColor::named(S::Orange)},
                                           TintCase{"coral", "Продукты", DisplayColor::rgb(0.98, 0.38, 0.38)},
                                           // Not "auto" exactly: its own (unknown) name, which reads as indigo.
                                           TintCase{"Auto", "Транспорт", DisplayColor::named(S::Indigo)},
                                           TintCase{"auto", "Транспорт", DisplayColor::named(S::Blue)},
                                           TintCase{"auto", "Подарок", DisplayColor::named(S::Pink)},
                                           TintCase{"auto", "Кофе", TalliskPalette::forest()},
                                           TintCase{"auto", "", TalliskPalette::forest()}));

// The result is the union of both sets: GEL is missing only in the total, EUR only in the month,
// and USD in both yet listed once. The warning follows the set's sorted order, so its text does
// not depend on which figure lacked the rate.
TEST(HomeScreenRules, WarningListsTheCurrenciesMissingInTheTotalOrTheMonth)
{
    MoneyTotal total{0, {QStringLiteral("USD"), QStringLiteral("GEL")}};
    FinancePeriodSummary month{0, 0, {QStringLiteral("EUR"), QStringLiteral("USD")}};

    const std::set<QString> missing = HomeScreenModel::missingRates(total, month);

    EXPECT_EQ(missing, (std::set<QString>{QStringLiteral("EUR"), QStringLiteral("GEL"), QStringLiteral("USD")}));
    EXPECT_EQ(CurrencyContext().missingRateWarning(missing),
              QStringLiteral("нет курса EUR→RUB, нет курса GEL→RUB, нет курса USD→RUB"));
}

class HomeScreenModelTest : public ScreenTest {
protected:
    // The base fixture is set up first, then the locale that decides separators and spacing in the
    // amounts, then the zone and the moment. Noon on 17 May in Moscow lies well inside the month,
    // so small offsets from now stay in May.
    void SetUp() override
    {
        ScreenTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        Calendar::setTimeZoneForTesting(zone);
        Clock::setNowForTesting(local(zone, 2024, 5, 17, 12));
    }
    void TearDown() override
    {
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // Connects the model to the fixture's store and currency context. The provider and the
    // environment are filled before the model sees them, and the closing turn lets queued updates
    // finish, so figures can be read as soon as this returns. Operations may be added before or
    // after the call.
    void attach(HomeScreenModel& model)
    {
        provider.setStore(store.get());
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
        model.setEnvironment(&environment);
        finishEventLoopTurn();
    }

    const QTimeZone zone{"Europe/Moscow"};
    CurrencyContextProvider provider;
};

TEST_F(HomeScreenModelTest, AnEmptyStoreShowsZeroAndNoRecentOperations)
{
    HomeScreenModel model;
    attach(model);

    EXPECT_EQ(model.balanceText(), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(model.incomeText(), QStringLiteral("0\u00a0₽"));
    EXPECT_EQ(model.expenseText(), QStringLiteral("0\u00a0₽"));
    EXPECT_TRUE(model.missingRateWarning().isEmpty());
    EXPECT_EQ(model.recentTransactionModel()->rowCount(), 0);
}

// Pins both edges of the month. The expense of 100 at the very first instant counts and the 40 one
// second earlier does not; the income of 7 at the first instant of June is already outside. The
// balance has no such window and takes all four: 250 + 7 - 100 - 40 = 117 roubles, or 11700 cents.
TEST_F(HomeScreenModelTest, TheMonthTilesCountFromTheFirstLocalInstantOfTheMonth)
{
    const Instant monthStart = local(zone, 2024, 5, 1);
    addTransaction(100, monthStart, TransactionKind::expense);
    addTransaction(40, monthStart - std::chrono::seconds(1), TransactionKind::expense);
    addTransaction(250, monthStart + std::chrono::hours(30), TransactionKind::income);
    addTransaction(7, local(zone, 2024, 6, 1), TransactionKind::income);

    HomeScreenModel model;
    attach(model);

    EXPECT_EQ(model.monthSummary().expense, 100);
    EXPECT_EQ(model.monthSummary().income, 250);
    EXPECT_EQ(model.total().cents, (250 + 7 - 100 - 40) * 100);
    EXPECT_EQ(model.expenseText(), QStringLiteral("100\u00a0₽"));
    EXPECT_EQ(model.balanceText(), QStringLiteral("117\u00a0₽"));
}

// Ten expenses and one income compete for four rows. The income comes one hour after "Day 9" and
// so leads the list, followed by days 9, 8 and 7 with amounts of 10 plus the day: 19, 18 and 17.
// Days 8 and 9 fall on 18 and 19 May, after the test's now, so later dates are listed as well.
TEST_F(HomeScreenModelTest, ListsTheFourNewestOperationsNewestFirstWithSignedAmountsInTheirOwnCurrency)
{
    const Instant base = local(zone, 2024, 5, 10);
    // Inserted out of date order.
    for (int day : {3, 9, 1, 7, 0, 8, 2, 6, 5, 4})
        addTransaction(10 + day, base + std::chrono::hours(24 * day), TransactionKind::expense, QStringLiteral("Day %1").arg(day));
    // The code is given in lower case on purpose of the checks below: the row must still show the
    // dollar sign and the warning must still say USD.
    auto income = addTransaction(1500, base + std::chrono::hours(24 * 9 + 1), TransactionKind::income, QStringLiteral("Зарплата"),
                                 QStringLiteral("usd"));
    income->setCategoryEmoji(QStringLiteral("💰"));

    HomeScreenModel model;
    attach(model);

    const RecentTransactionListModel& recent = *model.recentTransactionModel();
    const QStringList names = roleTexts(recent, "categoryName");
    const QStringList amounts = roleTexts(recent, "amountText");
    EXPECT_EQ(names, (QStringList{QStringLiteral("Зарплата"), QStringLiteral("Day 9"), QStringLiteral("Day 8"), QStringLiteral("Day 7")}));
    // Rows carry an explicit plus or the minus sign U+2212, and a no-break space both groups
    // thousands and precedes the currency sign. The balance text in the next test uses a plain
    // hyphen for a negative sum.
    EXPECT_EQ(amounts, (QStringList{QStringLiteral("+1\u00a0500\u00a0$"), QStringLiteral("\u221219\u00a0₽"),
                                    QStringLiteral("\u221218\u00a0₽"), QStringLiteral("\u221217\u00a0₽")}));
    const QVariantList incomes = roleValues(recent, "isIncome");
    ASSERT_EQ(incomes.size(), 4);
    EXPECT_TRUE(incomes.at(0).toBool());
    EXPECT_EQ(roleTexts(recent, "emoji").value(0), QStringLiteral("💰"));
    EXPECT_EQ(roleTexts(recent, "tint").value(0), QStringLiteral("green"));
    EXPECT_FALSE(incomes.at(1).toBool());
    // The dollar operation has no rate.
    EXPECT_EQ(model.missingRateWarning(), QStringLiteral("нет курса USD→RUB"));
}

TEST_F(HomeScreenModelTest, FiguresFollowTheStoreAndTheContextWithoutBeingAskedTo)
{
    HomeScreenModel model;
    attach(model);
    // Fatal mode aborts the run as soon as the list's signals and its contents disagree, so the
    // inserts below also check the row notifications.
    QAbstractItemModelTester tester(model.recentTransactionModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    int announcements = 0;
    QObject::connect(&model, &HomeScreenModel::figuresChanged, [&] { ++announcements; });

    addTransaction(12.5, Clock::now(), TransactionKind::expense, QStringLiteral("Продукты"), QStringLiteral("EUR"));
    addTransaction(3, Clock::now(), TransactionKind::expense);
    finishEventLoopTurn();

    // Two inserts in one event loop turn are announced once: the model gathers changes and
    // recomputes at the end.
    EXPECT_EQ(announcements, 1);
    // The 12.50 euros have no rate yet, so they are left out of the sum and named in the warning
    // instead; only the 3 roubles count.
    EXPECT_EQ(model.balanceText(), QStringLiteral("-3\u00a0₽"));
    EXPECT_EQ(model.missingRateWarning(), QStringLiteral("нет курса EUR→RUB"));
    EXPECT_EQ(model.recentTransactionModel()->rowCount(), 2);

    auto rate = std::make_shared<ExchangeRate>(QStringLiteral("rate-1"), Clock::now());
    rate->setFrom(QStringLiteral("EUR"));
    rate->setTo(QStringLiteral("RUB"));
    rate->setRate(QStringLiteral("100"));
    rate->setDate(Clock::now() - std::chrono::hours(1));
    context().insert(rate);
    finishEventLoopTurn();

    // With 100 roubles to the euro, 12.5 * 100 + 3 = 1253, and the warning goes away.
    EXPECT_EQ(model.balanceText(), QStringLiteral("-1\u00a0253\u00a0₽"));
    EXPECT_TRUE(model.missingRateWarning().isEmpty());

    // Only the preference changes here and no record is touched, so the figures have to follow the
    // currency context as well as the store.
    Preferences::standard().setString(CurrencyContextProvider::currencyCodeKey, QStringLiteral("EUR"));
    finishEventLoopTurn();

    // The operation without a currency or account now counts in euros.
    EXPECT_EQ(model.expenseText(), QStringLiteral("15,50\u00a0€"));
    EXPECT_TRUE(model.missingRateWarning().isEmpty());
}

// Both conditions are tried apart: a contract of 2 without a session shows nothing, nor does a
// session with contract 1 or with none known. Contract 3 is there to show that the limit is a
// minimum and not an exact match.
struct GateCase {
    bool signedIn;
    std::optional<qint64> contract;
    bool showsAccounts;
};

class AccountsEntryTest : public ScreenTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(AccountsEntryTest, ShowsOnlyWithASessionAndContractTwoOrLater)
{
    const GateCase& c = GetParam();
    HomeScreenModel model;
    environment.setAccount(&account(c.signedIn, c.contract));
    model.setEnvironment(&environment);

    const QStringList texts = roleTexts(*model.featureEntryModel(), "title");

    EXPECT_EQ(model.showsAccounts(), c.showsAccounts);
    EXPECT_EQ(texts.contains(QStringLiteral("Счета")), c.showsAccounts);
    EXPECT_EQ(texts.size(), c.showsAccounts ? 7 : 6);
    // Skipping the first title when accounts are shown compares the same six entries in both
    // cases, which also proves that the accounts entry stands first and leaves the others in
    // order.
    EXPECT_EQ(texts.mid(c.showsAccounts ? 1 : 0),
              (QStringList{QStringLiteral("Аналитика"), QStringLiteral("Все операции"), QStringLiteral("Бюджеты"),
                           QStringLiteral("Категории"), QStringLiteral("Корректировка"), QStringLiteral("Настройки")}));
}

INSTANTIATE_TEST_SUITE_P(Sessions, AccountsEntryTest,
                         ::testing::Values(GateCase{false, std::nullopt, false}, GateCase{false, 2, false},
                                           GateCase{true, std::nullopt, false}, GateCase{true, 1, false},
                                           GateCase{true, 2, true}, GateCase{true, 3, true}));

TEST_F(HomeScreenModelTest, TheAccountsEntryAppearsWhenACapabilityRefreshRaisesTheContract)
{
    HomeScreenModel model;
    ServerAccountStore& client = account(true, 1);
    environment.setAccount(&client);
    model.setEnvironment(&environment);
    QAbstractItemModelTester tester(model.featureEntryModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    int announcements = 0;
    QObject::connect(&model, &HomeScreenModel::accountStateChanged, [&] { ++announcements; });

    // The change is made on the account object already in use, with no new environment and no
    // event loop turn before the checks, so the model must react to the signal directly.
    client.setCapabilities(ServerCapabilities{2, true});

    EXPECT_TRUE(model.showsAccounts());
    EXPECT_EQ(announcements, 1);
    // The list the screen shows gains the entry at once, first.
    EXPECT_EQ(roleTexts(*model.featureEntryModel(), "title").value(0), QStringLiteral("Счета"));
    EXPECT_EQ(roleTexts(*model.featureEntryModel(), "entryName").value(0), QStringLiteral("entryAccounts"));
    EXPECT_EQ(roleTexts(*model.featureEntryModel(), "screen").value(0), QStringLiteral("WatchAccountsView"));
}

// The ledger's ID decides and not its name: with an empty ID the leftover name "Старое имя" is
// ignored and the title stays "Баланс". Each pair of preferences is written before account() is
// called, and the title is read after the environment has been given that account.
TEST_F(HomeScreenModelTest, TheTitleIsTheSharedBudgetsNameWhileOneIsOpen)
{
    HomeScreenModel model;
    EXPECT_EQ(model.title(), QStringLiteral("Баланс"));

    Preferences::standard().setString(ServerAccountStore::ledgerIDKey, QString());
    Preferences::standard().setString(ServerAccountStore::ledgerNameKey, QStringLiteral("Старое имя"));
    model.setEnvironment(&environment);
    environment.setAccount(&account());
    EXPECT_EQ(model.title(), QStringLiteral("Баланс"));

    Preferences::standard().setString(ServerAccountStore::ledgerIDKey, QStringLiteral("L-1"));
    Preferences::standard().setString(ServerAccountStore::ledgerNameKey, QStringLiteral("Семья"));
    environment.setAccount(&account());
    EXPECT_EQ(model.title(), QStringLiteral("Семья"));
}

TEST_F(HomeScreenModelTest, SyncsOnlyWhileActive)
{
    HomeScreenModel model;
    environment.setStore(store.get());
    environment.setAccount(&account());
    model.setEnvironment(&environment);
    int pauses = 0;
    // Replaces the wait between runs and drops the callback that would continue the loop, so it
    // stops at its first pause and the test needs no real time. The hook must be in place before
    // the model becomes active.
    model.periodicSync().setPauseForTesting([&](std::chrono::milliseconds, std::function<void()>) { ++pauses; });

    model.setActive(true);
    EXPECT_TRUE(model.periodicSync().isRunning());
    EXPECT_EQ(pauses, 1);

    model.setActive(false);
    EXPECT_FALSE(model.periodicSync().isRunning());
}

// The budgets entry's badge: the same month, limits and spending as the budgets screen.
class OverspentBadgeTest : public BudgetScreenTest {
protected:
    // Stores a rate from the currency to roubles, with the number as text. It is dated an hour
    // back so that it already applies now, and each record gets a fresh ID so several can stand
    // side by side.
    void addRate(const QString& from, const QString& rate)
    {
        auto record = std::make_shared<ExchangeRate>(QUuid::createUuid().toString(QUuid::WithoutBraces), Clock::now());
        record->setFrom(from);
        record->setTo(QStringLiteral("RUB"));
        record->setRate(rate);
        record->setDate(Clock::now() - std::chrono::hours(1));
        context().insert(record);
    }

    // Read from the test clock at each call, so it follows the clock when a test moves it.
    static Instant anHourAgo() { return Clock::now() - std::chrono::hours(1); }
};

// Every category first gets a reason not to count, then single changes move the badge by one.
// Продукты stands at exactly 900 against its lower limit, so one more hundredth makes 900.01 and
// passes it. Кафе has a limit of 300 that neither its income of 400 nor April's 1000 touches; only
// the dollar expense does.
TEST_F(OverspentBadgeTest, CountsEachCategoryOverItsLimitThisMonthAsLocalOperationsComeAndGo)
{
    addBudget(QStringLiteral("Продукты"), 1000);
    addBudget(QStringLiteral("Продукты"), 900);
    addBudget(QStringLiteral("Кафе"), 300);
    addBudget(QStringLiteral("Дом"), 0);
    addBudget(QStringLiteral("Транспорт"), 100, at(2024, 4, 1));
    addRate(QStringLiteral("USD"), QStringLiteral("90.5"));
    addTransaction(900, anHourAgo(), TransactionKind::expense, QStringLiteral("Продукты"));
    addTransaction(500, anHourAgo(), TransactionKind::expense, QStringLiteral("Дом"));
    addTransaction(200, at(2024, 5, 10), TransactionKind::expense, QStringLiteral("Транспорт"));
    addTransaction(400, anHourAgo(), TransactionKind::income, QStringLiteral("Кафе"));
    addTransaction(1000, at(2024, 4, 30, 23), TransactionKind::expense, QStringLiteral("Кафе"));
    HomeScreenModel model;
    attach(model);
    finishEventLoopTurn();

    // Spent exactly the limit, a limit of 0, last month's limit, income and last month's spending: none over.
    EXPECT_EQ(model.overspentCount(), 0);

    // Over both of its budgets, yet one category.
    auto cent = addTransaction(0.01, Clock::now(), TransactionKind::expense, QStringLiteral("Продукты"));
    finishEventLoopTurn();
    EXPECT_EQ(model.overspentCount(), 1);

    // 3.32 dollars come to 300.46 roubles; 3.31 to 299.56.
    auto dollars = addTransaction(3.31, anHourAgo(), TransactionKind::expense, QStringLiteral("Кафе"), QStringLiteral("USD"));
    finishEventLoopTurn();
    EXPECT_EQ(model.overspentCount(), 1);
    // Edits a stored operation in place, so the badge must follow a changed field and not just
    // records that come and go.
    dollars->setAmount(3.32);
    finishEventLoopTurn();
    EXPECT_EQ(model.overspentCount(), 2);

    // Takes Продукты back to exactly 900, which is not over, so only Кафе is left.
    context().remove(cent);
    finishEventLoopTurn();
    EXPECT_EQ(model.overspentCount(), 1);
}

TEST_F(OverspentBadgeTest, FollowsAPulledOperationAndAPulledLimit)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    // The address is stored before account() is called, so that the client talks to the local fake
    // server.
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& client = account(true, 2);
    auto budget = addBudget(QStringLiteral("Кафе"), 300);
    addTransaction(250, anHourAgo(), TransactionKind::expense, QStringLiteral("Кафе"));
    HomeScreenModel model;
    attach(model);
    finishEventLoopTurn();
    ASSERT_EQ(model.overspentCount(), 0);

    // The 60 made on the server join the 250 made here: 310 is over the limit of 300. Its date is
    // 09:00 on 17 May in Moscow, inside the month shown.
    server.store(SyncChange{QStringLiteral("transaction"), QUuid::createUuid().toString(QUuid::WithoutBraces), false,
                            Clock::now(), std::nullopt, std::nullopt,
                            QByteArray(R"({"amount":60,"date":"2024-05-17T06:00:00Z","note":"","categoryName":"Кафе",)"
                                       R"("categoryIcon":"cup.and.saucer.fill","categoryEmoji":"","categoryColorName":"auto",)"
                                       R"("isBalanceAdjustment":false,"kindRawValue":"expense"})")});
    runTask(client.sync(&context()));
    finishEventLoopTurn();
    EXPECT_EQ(model.overspentCount(), 1);

    // Sent under the local budget's own wire ID, so it changes that record instead of adding a
    // second one. The stamp one minute ahead makes it newer than the local copy, and 310 is within
    // the new limit of 400.
    server.store(SyncChange{QStringLiteral("budget"), budget->wireID(), false, Clock::now() + std::chrono::minutes(1),
                            std::nullopt, std::nullopt,
                            QByteArray(R"({"categoryName":"Кафе","categoryIcon":"cart.fill","categoryEmoji":"","limit":400,)"
                                       R"("monthStart":"2024-04-30T21:00:00Z"})")});
    runTask(client.sync(&context()));
    finishEventLoopTurn();
    EXPECT_DOUBLE_EQ(budget->limit(), 400);
    EXPECT_EQ(model.overspentCount(), 0);
    // Drops the kept connections while the fake server they lead to still exists.
    HttpClient::clearConnectionCache();
}


// The month tiles and the badge while the screen stays open: local midnight at a month's end, and a
// device that moves between zones, with no change in the store.
TEST_F(OverspentBadgeTest, FollowMidnightAndTheDeviceZoneWhileShown)
{
    ScopedTimeZone device("Europe/Moscow");
    // Thirty seconds before midnight in Moscow, which is 20:59:30 UTC on 31 May. The first step
    // moves the clock exactly onto midnight.
    Clock::setNowForTesting(at(2024, 5, 31, 23) + std::chrono::minutes(59) + std::chrono::seconds(30));
    // The shared watch's last look was another test's moment.
    CalendarWatch::shared().check();
    addBudget(QStringLiteral("Продукты"), 150, at(2024, 5, 1));
    addTransaction(100, at(2024, 5, 31, 23) + std::chrono::minutes(50), TransactionKind::expense, QStringLiteral("Продукты"));
    addTransaction(70, at(2024, 5, 15, 12), TransactionKind::expense, QStringLiteral("Продукты"));
    HomeScreenModel model;
    attach(model);
    finishEventLoopTurn();
    // 100 + 70 = 170 against a limit of 150. These are required rather than expected, as the steps
    // below mean nothing without a correct start.
    ASSERT_EQ(model.monthSummary().expense, 170);
    ASSERT_EQ(model.overspentCount(), 1);

    // One move of the device and what the screen must show after it. The steps build on each
    // other: the clock keeps what earlier steps added, and only the first one moves it.
    struct Step {
        const char* name;
        std::chrono::seconds clock; // moved by
        const char* zone;           // moved to
        double expense;
        int overspent;
    };
    const Step steps[] = {
        {"midnight in Moscow: June, nothing spent yet", std::chrono::seconds(30), "Europe/Moscow", 0, 0},
        // 21:00 UTC on 31 May: May again, and May's limit set in Moscow (at 21:00 UTC on 30 April) with it.
        {"flown west to UTC", std::chrono::seconds(0), "UTC", 170, 1},
        {"on to Santiago", std::chrono::seconds(0), "America/Santiago", 170, 1},
        // 11:00 on 1 June there: the expense of 23:50 in Moscow was made at 09:50 on 1 June in Apia.
        {"on to Apia, a day ahead: June", std::chrono::seconds(0), "Pacific/Apia", 100, 0},
        {"back home", std::chrono::seconds(0), "Europe/Moscow", 0, 0},
    };
    // No record changes inside the loop. The watch compares the clock and the zone with its last
    // look, so check() has to come after both are set, and the turn after it lets the model
    // recompute before the figures are read.
    for (const Step& step : steps) {
        Clock::advanceForTesting(step.clock);
        device.set(step.zone);
        CalendarWatch::shared().check();
        finishEventLoopTurn();

        EXPECT_EQ(model.monthSummary().expense, step.expense) << step.name;
        EXPECT_EQ(model.overspentCount(), step.overspent) << step.name;
    }
}

} // namespace
