/*
 * Checks the date intervals behind the analytics periods, and the texts, category rows and bars
 * the model derives from a ledger store. The period tests call the interval functions directly
 * under an overridden time zone. The model tests put transactions into an in-memory store, let one
 * event loop turn finish, then hand the environment to a model and refresh it; later changes of
 * the store must reach that model without another refresh. Zone, locale and clock are static
 * overrides that outlive a test, so whoever sets one also resets it.
 */
#include "App/Analytics/AnalyticsModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "Shared/TalliskPalette.h"
#include "Views/Components/PaletteColors.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QTimeZone>

namespace {

// Reads the date and time as wall-clock time in `zone`: noon on 17 March 2024 in Moscow, three
// hours ahead of UTC, gives the instant 09:00 UTC.
Instant local(const QTimeZone& zone, int year, int month, int day, int hour = 0, int minute = 0)
{
    return Instants::fromMillis(QDateTime(QDate(year, month, day), QTime(hour, minute), zone).toMSecsSinceEpoch());
}

// One row of the period table. The end names the month after the last one covered, so an interval
// running through March 2024 ends with 2024, 4.
struct PeriodCase {
    const char* name;
    const char* zone;
    WatchAnalyticsPeriod period;
    // Now, and the local midnights the interval starts and ends on.
    int year, month, day, hour;
    int startYear, startMonth;
    int endYear, endMonth;
};
// GoogleTest finds this by argument lookup and prints the case by name in place of the raw bytes
// of the struct.
void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.name; }

class AnalyticsPeriodTest : public ::testing::TestWithParam<PeriodCase> {
protected:
    void TearDown() override { Calendar::setTimeZoneForTesting(std::nullopt); }
};

// The start goes back by whole months and the end is the first of next month, whatever the day: 17
// March 2024 with three months gives 1 January to 1 April.
TEST_P(AnalyticsPeriodTest, RunsFromTheFirstOfTheEarliestMonthToTheEndOfThisOne)
{
    const PeriodCase& c = GetParam();
    const QTimeZone zone(c.zone);
    Calendar::setTimeZoneForTesting(zone);

    const DateInterval interval = WatchAnalyticsPeriods::interval(c.period, local(zone, c.year, c.month, c.day, c.hour));

    // The first local instant of the day: midnight, or the first time after a midnight the clocks skip.
    EXPECT_EQ(interval.start, Instants::fromMillis(QDate(c.startYear, c.startMonth, 1).startOfDay(zone).toMSecsSinceEpoch()));
    EXPECT_EQ(interval.end, Instants::fromMillis(QDate(c.endYear, c.endMonth, 1).startOfDay(zone).toMSecsSinceEpoch()));
}

using P = WatchAnalyticsPeriod;
// The first case is midnight on 1 March in Moscow, still 29 February in UTC, so reckoning the
// month in UTC would start in December. A year reaches back eleven months: March 2024 starts in
// April 2023. The function at the end turns each name into part of a test name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnalyticsPeriodTest,
    ::testing::Values(PeriodCase{"threeMonthsOnTheFirstOfMarch", "Europe/Moscow", P::threeMonths, 2024, 3, 1, 0, 2024, 1, 2024, 4},
                      PeriodCase{"threeMonthsMidMarch", "Europe/Moscow", P::threeMonths, 2024, 3, 17, 12, 2024, 1, 2024, 4},
                      PeriodCase{"threeMonthsLastMinuteOfMarch", "Europe/Moscow", P::threeMonths, 2025, 3, 31, 23, 2025, 1, 2025, 4},
                      PeriodCase{"yearInMarch", "Europe/Moscow", P::year, 2024, 3, 10, 9, 2023, 4, 2024, 4},
                      PeriodCase{"monthInMarch", "Europe/Moscow", P::month, 2024, 3, 10, 9, 2024, 3, 2024, 4},
                      PeriodCase{"threeMonthsOverTheYearsEnd", "UTC", P::threeMonths, 2025, 1, 15, 0, 2024, 11, 2025, 2},
                      // The clocks go forward on the month's last Sunday; the end is the next local midnight.
                      PeriodCase{"monthWithDaylightSaving", "Europe/Berlin", P::month, 2024, 3, 31, 12, 2024, 3, 2024, 4},
                      PeriodCase{"yearAcrossDaylightSaving", "America/New_York", P::year, 2024, 11, 5, 8, 2023, 12, 2024, 12},
                      // Clocks went from 00:00 to 01:00 on 1 April 1984 in Moscow and on 1 October 2023 in
                      // Asuncion: those months began at 01:00, the others at midnight.
                      PeriodCase{"threeMonthsFromAMonthBegunAtOne", "Europe/Moscow", P::threeMonths, 1984, 4, 15, 12, 1984, 2, 1984, 5},
                      PeriodCase{"threeMonthsBackToAMonthBegunAtOne", "Europe/Moscow", P::threeMonths, 1984, 6, 10, 12, 1984, 4, 1984, 7},
                      PeriodCase{"yearFromAMonthBegunAtOne", "America/Asuncion", P::year, 2023, 10, 20, 9, 2022, 11, 2023, 11},
                      PeriodCase{"threeMonthsAcrossSantiagosMidnightChanges", "America/Santiago", P::threeMonths, 2022, 9, 11, 1, 2022, 7, 2022, 10},
                      PeriodCase{"yearAcrossApiasSkippedDay", "Pacific/Apia", P::year, 2011, 12, 31, 0, 2011, 1, 2012, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnalyticsPeriod, RawValuesTitlesAndMonthsBack)
{
    QStringList titles;
    // The titles are compared as a list, so this also fixes the order of `all`, shortest period
    // first.
    for (WatchAnalyticsPeriod period : WatchAnalyticsPeriods::all) {
        EXPECT_EQ(WatchAnalyticsPeriods::fromRawValue(WatchAnalyticsPeriods::rawValue(period)), period);
        titles << WatchAnalyticsPeriods::title(period);
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Месяц"), QStringLiteral("3 мес."), QStringLiteral("12 мес.")}));
    // Counts the months before the current one: 2 back plus this one make three, 11 back make
    // twelve.
    EXPECT_EQ(WatchAnalyticsPeriods::monthsBack(P::threeMonths), 2);
    EXPECT_EQ(WatchAnalyticsPeriods::monthsBack(P::year), 11);
    EXPECT_EQ(WatchAnalyticsPeriods::fromRawValue(QStringLiteral("week")), std::nullopt);
    // Raw values are matched with case: "month" is known, "Month" is not.
    EXPECT_EQ(WatchAnalyticsPeriods::fromRawValue(QStringLiteral("Month")), std::nullopt);
}

TEST(AnalyticsPeriod, WithoutAUsableZoneIsThirtyDaysFromNow)
{
    // An unknown zone name gives an invalid QTimeZone, which leaves no calendar to count months
    // with.
    Calendar::setTimeZoneForTesting(QTimeZone("Not/AZone"));
    const Instant now = Instants::fromSeconds(1700000000);

    const DateInterval interval = WatchAnalyticsPeriods::interval(P::threeMonths, now);

    // Reset by hand, as a plain TEST has no fixture to do it on the way out.
    Calendar::setTimeZoneForTesting(std::nullopt);
    // 2592000 seconds are 30 days of 86400, even though three months were asked for.
    EXPECT_EQ(interval.end, now + std::chrono::seconds(2592000));
}

class AnalyticsModelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // Comes first: it makes the store the pointers below refer to, and it clears the clock
        // override, which would undo the fixed time if it ran later.
        ScreenTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        Calendar::setTimeZoneForTesting(zone);
        Clock::setNowForTesting(local(zone, 2024, 3, 17, 12));
        // Both are given the bare pointer, so a test that replaces `store` has to repeat these two
        // calls.
        provider.setStore(store.get());
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
    }
    void TearDown() override
    {
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // Expenses of `count` categories this month, the first the largest.
    void spendIn(int count, double largest = 1000)
    {
        // Each category gets one expense, one unit smaller and one hour older than the one before:
        // 1000 at 11:00, 999 at 10:00 and so on. Large counts would run into the previous month.
        for (int i = 0; i < count; ++i)
            addTransaction(largest - i, Clock::now() - std::chrono::hours(1 + i), TransactionKind::expense,
                           QStringLiteral("Категория %1").arg(i));
        // Lets the store's queued work run, so that the insertions are there for the model to
        // read.
        finishEventLoopTurn();
    }

    QStringList labels(AnalyticsModel& model)
    {
        QStringList labels;
        for (const SpendingListModel::Entry& entry : model.categories()->entries())
            labels << entry.label;
        return labels;
    }

    // Used for the calendar override and for the dates the tests build, so both agree on which
    // month an instant falls in.
    const QTimeZone zone{"Europe/Moscow"};
    CurrencyContextProvider provider;
};

TEST_F(AnalyticsModelTest, ShowsAtMostSixCategoriesOfSevenOrMore)
{
    // 9 and 7 are cut to six rows, while 6 and 2 are shown whole.
    for (int count : {9, 7, 6, 2}) {
        // A new store for each count, or the categories of the earlier rounds would add up.
        store = std::make_unique<LedgerStore>(QString(), makeMemoryStore());
        provider.setStore(store.get());
        environment.setStore(store.get());
        spendIn(count);
        AnalyticsModel model;
        // Attached before the model has data, so the signals sent while the rows fill are checked
        // too; a broken one aborts the run.
        QAbstractItemModelTester tester(model.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setEnvironment(&environment);
        model.refresh();

        EXPECT_EQ(model.categories()->count(), std::min(count, 6)) << count;
        EXPECT_EQ(labels(model).value(0), QStringLiteral("Категория 0")) << count;
    }
}

TEST_F(AnalyticsModelTest, TotalsResultAndSavingsFollowThePeriodAndTheStore)
{
    addTransaction(1000, Clock::now() - std::chrono::hours(2), TransactionKind::income, QStringLiteral("Зарплата"));
    addTransaction(1500, Clock::now() - std::chrono::hours(3), TransactionKind::expense, QStringLiteral("Продукты"));
    // In January: inside three months, outside this one.
    addTransaction(300, local(zone, 2024, 1, 5), TransactionKind::expense, QStringLiteral("Кафе"));
    finishEventLoopTurn();
    AnalyticsModel model;
    model.setEnvironment(&environment);
    model.refresh();

    EXPECT_EQ(model.period(), QStringLiteral("month"));
    // The ru_RU format groups digits and sets off the currency sign with no-break spaces. An
    // escape takes exactly four hex digits, so the zeros after it belong to the number.
    EXPECT_EQ(model.incomeText(), QStringLiteral("1\u00a0000\u00a0₽"));
    EXPECT_EQ(model.expenseText(), QStringLiteral("1\u00a0500\u00a0₽"));
    EXPECT_EQ(model.resultText(), QStringLiteral("-500\u00a0₽"));
    // (1000 - 1500) / 1000 is -50%; January's 300 is not counted yet.
    EXPECT_EQ(model.savingsText(), QStringLiteral("-50%"));

    // Takes the position in the list of periods, not a raw value, and recomputes at once: 1500 +
    // 300 = 1800.
    model.choosePeriod(1);
    EXPECT_EQ(model.period(), QStringLiteral("threeMonths"));
    EXPECT_EQ(model.expenseText(), QStringLiteral("1\u00a0800\u00a0₽"));
    EXPECT_EQ(labels(model), (QStringList{QStringLiteral("Продукты"), QStringLiteral("Кафе")}));

    // The next change of the store shows in the turn it is announced.
    addTransaction(2000, Clock::now() - std::chrono::hours(1), TransactionKind::income, QStringLiteral("Подарок"));
    finishEventLoopTurn();
    EXPECT_EQ(model.incomeText(), QStringLiteral("3\u00a0000\u00a0₽"));
    // Income is now 1000 + 2000 = 3000, and (3000 - 1800) / 3000 is 40%.
    EXPECT_EQ(model.savingsText(), QStringLiteral("40%"));
    // An unknown raw value is ignored and the chosen period stays.
    model.setPeriod(QStringLiteral("decade"));
    EXPECT_EQ(model.period(), QStringLiteral("threeMonths"));
}

struct SavingsCase {
    const char* locale;
    double income;
    double expense;
    // UTF-16, so that a case can spell out the minus sign U+2212 that Swedish uses.
    const char16_t* text;
};

TEST(AnalyticsSavings, IsAWholeNumberInTheLocaleFollowedByPercent)
{
    // No income gives 0% instead of a division by zero. 1 of 3 is cut to 33%, and -0.5% rounds
    // away from zero to -1%. The last case, -112245 of 100, shows that digits are grouped as the
    // locale does it.
    for (const SavingsCase& c : {SavingsCase{"ru_RU", 0, 700, u"0%"}, SavingsCase{"ru_RU", 1000, 1500, u"-50%"},
                                 SavingsCase{"ru_RU", 3, 2, u"33%"}, SavingsCase{"ru_RU", 1000, 0, u"100%"},
                                 SavingsCase{"ru_RU", 100, 100.5, u"-1%"}, SavingsCase{"sv_SE", 1000, 1500, u"\u221250%"},
                                 SavingsCase{"en_US", 100, 112345, u"-112,245%"}}) {
        DeviceLocale::setForTesting(QString::fromLatin1(c.locale));
        const double rate = AnalyticsModel::savingsRate(FinancePeriodSummary{c.income, c.expense, {}});
        EXPECT_EQ(AnalyticsModel::savingsText(rate), QString::fromUtf16(c.text)) << c.locale << ' ' << c.income << ' ' << c.expense;
    }
    DeviceLocale::setForTesting(std::nullopt);
}

TEST_F(AnalyticsModelTest, BarsAreMeasuredAgainstTheLargestButNeverLessThanOne)
{
    // The divisor is the largest amount or 1, whichever is greater: 0.5 against 0.5 stays 0.5
    // instead of filling the bar, while 250 against 1000 gives 0.25.
    EXPECT_DOUBLE_EQ(AnalyticsModel::barValue(0.5, 0.5), 0.5);
    EXPECT_DOUBLE_EQ(AnalyticsModel::barValue(0.25, 0.5), 0.25);
    EXPECT_DOUBLE_EQ(AnalyticsModel::barValue(250, 1000), 0.25);
    EXPECT_DOUBLE_EQ(AnalyticsModel::barValue(1000, 1000), 1.0);

    addTransaction(0.5, Clock::now() - std::chrono::hours(1), TransactionKind::expense, QStringLiteral("Мелочь"));
    addTransaction(0.25, Clock::now() - std::chrono::hours(2), TransactionKind::expense, QStringLiteral("Ещё меньше"));
    finishEventLoopTurn();
    AnalyticsModel model;
    model.setEnvironment(&environment);
    model.refresh();

    // Stops here on a wrong count, since the rows are then read by index.
    ASSERT_EQ(model.categories()->count(), 2);
    EXPECT_DOUBLE_EQ(model.categories()->entries()[0].progress, 0.5);
    EXPECT_DOUBLE_EQ(model.categories()->entries()[1].progress, 0.25);
}

TEST_F(AnalyticsModelTest, NoSpendingLeavesNoRowsAndEmojiLeadTheName)
{
    // The model is attached to an empty store and refreshed once; the rows checked further down
    // arrive through the store's change alone.
    AnalyticsModel model;
    model.setEnvironment(&environment);
    model.refresh();
    EXPECT_EQ(model.categories()->count(), 0);
    EXPECT_EQ(model.savingsText(), QStringLiteral("0%"));

    auto cafe = addTransaction(120, Clock::now() - std::chrono::hours(1), TransactionKind::expense, QStringLiteral("Кафе"));
    // Emoji and colours are set after the insertion but before the turn ends, so the model reads
    // the finished records.
    cafe->setCategoryEmoji(QStringLiteral("☕"));
    cafe->setCategoryColorName(QStringLiteral("auto"));
    auto custom = addTransaction(80, Clock::now() - std::chrono::hours(2), TransactionKind::expense, QStringLiteral("Хобби"));
    custom->setCategoryColorName(QStringLiteral("purple"));
    auto unknown = addTransaction(40, Clock::now() - std::chrono::hours(3), TransactionKind::expense, QStringLiteral("Разное"));
    finishEventLoopTurn();

    // Ordered by amount: 120, 80, 40. Only the category with an emoji gets a prefix.
    EXPECT_EQ(labels(model), (QStringList{QStringLiteral("☕ Кафе"), QStringLiteral("Хобби"), QStringLiteral("Разное")}));
    const auto& entries = model.categories()->entries();
    EXPECT_EQ(entries[0].amountText, QStringLiteral("120\u00a0₽"));
    EXPECT_EQ(entries[1].tint, QStringLiteral("purple"));
    // "auto" with no built-in category of that name: forest.
    EXPECT_EQ(entries[2].tint, PaletteColors::token(TalliskPalette::forest()));
}

} // namespace
