/*
 * Checks the screen on which the user types the balance they really have and the app books the
 * difference as one adjustment. A test usually fills the ledger with addLedger(), opens
 * BalanceAdjustmentModel, sets or types the desired amount, calls save() and reads the booked
 * operation back through adjustments(). Where the home screen is opened as well, it serves as the
 * reference: both must show the same total and warning, and an adjustment may move its total but
 * not its monthly income and expense. Amounts are compared in whole cents, which the half-cent
 * cases depend on.
 */
#include "App/Home/HomeScreenModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/Settings/BalanceAdjustmentModel.h"
#include "Utilities/Money.h"
#include "tests/unit/App/AppTestSupport.h"

#include <cmath>

namespace {

class BalanceAdjustmentModelTest : public MoscowScreenTest {
protected:
    template <class Model>
    std::unique_ptr<Model> open(ServerAccountStore& client)
    {
        auto model = attached<Model>(client);
        // Called by hand because no QML engine creates the model here, and only after attached()
        // has given it the client.
        model->componentComplete();
        return model;
    }

    // This month's 1000 income and 249.50 expense, and older operations: a total of 750.50.
    void addLedger()
    {
        addTransaction(1000, Clock::now() - std::chrono::hours(1), TransactionKind::income, QStringLiteral("Зарплата"));
        addTransaction(249.5, Clock::now() - std::chrono::hours(2));
        // 40 and 50 days back is outside the current month whatever the day. The two amounts
        // cancel out, so the total is 1000 − 249.50 + 300 − 300 = 750.50.
        addTransaction(300, Clock::now() - std::chrono::hours(24 * 40), TransactionKind::income, QStringLiteral("Зарплата"));
        addTransaction(300, Clock::now() - std::chrono::hours(24 * 50));
    }

    std::vector<std::shared_ptr<FinanceTransaction>> adjustments()
    {
        // Lets changes still under way in this event loop turn settle before the fetch.
        finishEventLoopTurn();
        FetchDescriptor<FinanceTransaction> fetch;
        fetch.predicate.push_back(Condition::equal("isBalanceAdjustment", true));
        return context().fetch(fetch);
    }
};

TEST_F(BalanceAdjustmentModelTest, OpensOnTheHomeTotalWithNoDifferenceAndNothingToSave)
{
    addLedger();
    auto home = open<HomeScreenModel>(account());
    auto screen = open<BalanceAdjustmentModel>(account());

    EXPECT_EQ(screen->current(), 750.5);
    EXPECT_EQ(screen->currentText(), home->balanceText());
    EXPECT_EQ(screen->currentText(), QStringLiteral("750,50\u00a0₽"));
    EXPECT_EQ(screen->missingRateWarning(), QString());
    EXPECT_EQ(screen->desired(), screen->current());
    // The editable text has no currency sign and no padded zero, unlike the "750,50 ₽" shown for
    // the current total.
    EXPECT_EQ(screen->desiredText(), QStringLiteral("750,5"));
    EXPECT_FALSE(screen->showsDifference());
    EXPECT_FALSE(screen->canSave());
    // With no difference, save() must refuse and leave the ledger untouched.
    EXPECT_FALSE(screen->save());
    EXPECT_TRUE(adjustments().empty());
}

TEST_F(BalanceAdjustmentModelTest, WarnsAsTheHomeCardDoesWhenTheTotalLeavesACurrencyOut)
{
    addLedger();
    // The default setup has no EUR rate, so these 40 euros are left out of the total, which stays
    // at 750.50, and the warning is what tells the user.
    addTransaction(40, Clock::now() - std::chrono::hours(24 * 60), TransactionKind::income, QStringLiteral("Зарплата"),
                   QStringLiteral("EUR"));
    auto home = open<HomeScreenModel>(account());
    auto screen = open<BalanceAdjustmentModel>(account());

    EXPECT_EQ(screen->currentText(), QStringLiteral("750,50\u00a0₽"));
    EXPECT_EQ(screen->missingRateWarning(), QStringLiteral("нет курса EUR→RUB"));
    EXPECT_EQ(screen->missingRateWarning(), home->missingRateWarning());
}

struct ThresholdCase {
    const char* name;
    double offset;
    bool shows;
    // Read only when `shows` is true, so the other cases leave it empty.
    const char16_t* difference;
};

class DifferenceThresholdTest : public BalanceAdjustmentModelTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DifferenceThresholdTest, ShowsAndEnablesFromHalfACentAway)
{
    const ThresholdCase& c = GetParam();
    addLedger();
    auto screen = open<BalanceAdjustmentModel>(account());

    // 0.004 above gives 750.504, which is still 750.50 to the cent, so there is nothing to book.
    // 0.01 above gives 750.51 and one adjustment of a cent. Not-a-number has to count as no
    // difference, or it could be booked as an amount.
    screen->setDesired(750.5 + c.offset);

    EXPECT_EQ(screen->showsDifference(), c.shows);
    EXPECT_EQ(screen->canSave(), c.shows);
    if (c.shows) {
        EXPECT_EQ(screen->differenceText(), QString::fromUtf16(c.difference));
    }
    EXPECT_EQ(screen->save(), c.shows);
    EXPECT_EQ(adjustments().size(), c.shows ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Offsets, DifferenceThresholdTest,
                         ::testing::Values(ThresholdCase{"FourTenthsOfACentAbove", 0.004, false, u""},
                                           ThresholdCase{"FourTenthsOfACentBelow", -0.004, false, u""},
                                           ThresholdCase{"ACentAbove", 0.01, true, u"+0,01\u00a0₽"},
                                           ThresholdCase{"ACentBelow", -0.01, true, u"\u22120,01\u00a0₽"},
                                           ThresholdCase{"NotANumber", std::nan(""), false, u""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BookingCase {
    const char* name;
    double desired;
    const char* kind;
    // Always positive; the direction is carried by `kind`.
    double amount;
};

class BookingTest : public BalanceAdjustmentModelTest, public ::testing::WithParamInterface<BookingCase> {};

TEST_P(BookingTest, BooksOneAdjustmentThatMakesTheTotalTheTypedAmountAndLeavesTheMonthAlone)
{
    const BookingCase& c = GetParam();
    addLedger();
    auto home = open<HomeScreenModel>(account());
    // Taken before the booking, to show afterwards that an adjustment counts in the total but not
    // as income or expense of the month.
    const double income = home->monthSummary().income;
    const double expense = home->monthSummary().expense;
    auto screen = open<BalanceAdjustmentModel>(account());

    screen->setDesired(c.desired);
    ASSERT_TRUE(screen->save());

    const auto booked = adjustments();
    ASSERT_EQ(booked.size(), 1u);
    const FinanceTransaction& adjustment = *booked.front();
    EXPECT_EQ(adjustment.kindRawValue(), QString::fromLatin1(c.kind));
    EXPECT_EQ(adjustment.amount(), c.amount);
    // Exact equality works only because the test clock stands still between save() and this line.
    EXPECT_EQ(adjustment.date(), Clock::now());
    EXPECT_EQ(adjustment.syncUpdatedAt(), Clock::now());
    EXPECT_EQ(adjustment.categoryName(), QStringLiteral("Корректировка"));
    EXPECT_EQ(adjustment.categoryIcon(), QStringLiteral("slider.horizontal.3"));
    EXPECT_EQ(adjustment.categoryEmoji(), QString());
    EXPECT_EQ(adjustment.categoryColorName(), QStringLiteral("indigo"));
    EXPECT_TRUE(adjustment.isBalanceAdjustment());
    EXPECT_FALSE(adjustment.accountID().has_value());
    EXPECT_FALSE(adjustment.extraPayload().has_value());
    // The sync ID is the operation's own ID in lower case and without braces.
    EXPECT_EQ(adjustment.syncID(), adjustment.id().toString(QUuid::WithoutBraces).toLower());

    // Refreshed by hand, as no event loop turn has to pass before the new total is read.
    home->refresh();
    EXPECT_EQ(home->total().cents, Money::cents(c.desired));
    EXPECT_EQ(home->monthSummary().income, income);
    EXPECT_EQ(home->monthSummary().expense, expense);
    screen->refresh();
    EXPECT_FALSE(screen->canSave()) << "the screen now stands on the new total";
}

// Each amount is the distance from 750.50: 1000 lies 249.50 above, 700.25 lies 50.25 below, and
// −99.99 lies 750.50 + 99.99 = 850.49 below, so a negative balance can be reached too.
INSTANTIATE_TEST_SUITE_P(Directions, BookingTest,
                         ::testing::Values(BookingCase{"Above", 1000, "income", 249.5},
                                           BookingCase{"Below", 700.25, "expense", 50.25},
                                           BookingCase{"BelowZero", -99.99, "expense", 850.49},
                                           // 1000.005 is 1000.01 to the cent; their difference from
                                           // 750.50 as doubles is a hair under 249.505.
                                           BookingCase{"HalfACent", 1000.005, "income", 249.51}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalanceAdjustmentModelTest, TheTotalReachesATypedHalfCentWhereTheDoublesDifferenceFallsShort)
{
    addTransaction(0.01, Clock::now() - std::chrono::hours(1), TransactionKind::income, QStringLiteral("Зарплата"));
    auto screen = open<BalanceAdjustmentModel>(account());

    // 0.045 − 0.01 is 0.034999… as doubles, which is 3 cents; 0.045 is 5 cents.
    screen->setDesired(0.045);
    ASSERT_TRUE(screen->save());

    // Each side is rounded to cents before subtracting: 5 − 1 = 4 cents. The total then becomes 1
    // + 4 = 5 cents, the amount typed.
    EXPECT_EQ(adjustments().front()->amount(), 0.04);
    screen->refresh();
    EXPECT_EQ(screen->current(), 0.05);
}

struct NoteCase {
    const char* name;
    const char16_t* typed;
    const char16_t* stored;
};

class NoteTest : public BalanceAdjustmentModelTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteTest, StoresTheCommentAsTypedOrTheDefaultWhenEmpty)
{
    auto screen = open<BalanceAdjustmentModel>(account());
    screen->setNote(QString::fromUtf16(GetParam().typed));
    // The ledger is empty here, so 10 differs from the total of 0 and there is something to save.
    screen->setDesired(10);

    ASSERT_TRUE(screen->save());

    EXPECT_EQ(adjustments().front()->note(), QString::fromUtf16(GetParam().stored));
}

// Only a truly empty comment gets the default; spaces are neither trimmed nor taken for empty.
INSTANTIATE_TEST_SUITE_P(Comments, NoteTest,
                         ::testing::Values(NoteCase{"Empty", u"", u"Ручная корректировка баланса"},
                                           NoteCase{"OnlySpaces", u"   ", u"   "},
                                           NoteCase{"Typed", u" наличные ", u" наличные "}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CurrencyCase {
    const char* name;
    bool signedIn;
    std::optional<qint64> contract;
    // No value means that the adjustment is stored without a currency.
    std::optional<QString> currency;
};

class AdjustmentCurrencyTest : public BalanceAdjustmentModelTest, public ::testing::WithParamInterface<CurrencyCase> {};

TEST_P(AdjustmentCurrencyTest, CarriesTheBaseCodeOnlyWhenTheServerSupportsAccounts)
{
    const CurrencyCase& c = GetParam();
    // Set before the screen opens, so that it starts in euros, as the text "0 €" confirms.
    Preferences::standard().setString(CurrencyContextProvider::currencyCodeKey, QStringLiteral("EUR"));
    auto screen = open<BalanceAdjustmentModel>(account(c.signedIn, c.contract));
    EXPECT_EQ(screen->currentText(), QStringLiteral("0\u00a0€"));

    screen->setDesired(5);
    ASSERT_TRUE(screen->save());

    EXPECT_EQ(adjustments().front()->currency(), c.currency);
}

// The code is stored only when signed in to a server with contract 2 or higher. The signed-out
// case also has contract 2, which shows that the contract alone is not enough.
INSTANTIATE_TEST_SUITE_P(Servers, AdjustmentCurrencyTest,
                         ::testing::Values(CurrencyCase{"SignedOut", false, 2, std::nullopt},
                                           CurrencyCase{"ContractOne", true, 1, std::nullopt},
                                           CurrencyCase{"ContractTwo", true, 2, QStringLiteral("EUR")},
                                           CurrencyCase{"ContractThree", true, 3, QStringLiteral("EUR")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BalanceAdjustmentModelTest, TheKeypadStartsANewAmountInTheLocalesFormat)
{
    addLedger();
    auto screen = open<BalanceAdjustmentModel>(account());

    // The first digit replaces the prefilled "750,5" instead of being added to it. After the
    // separator only two digits fit, so the 9 is dropped and "12,50" remains.
    for (int digit : {1, 2})
        screen->keypad()->typeDigit(digit);
    screen->keypad()->typeSeparator();
    for (int digit : {5, 0, 9})
        screen->keypad()->typeDigit(digit);
    EXPECT_EQ(screen->desiredText(), QStringLiteral("12,50"));
    EXPECT_EQ(screen->desired(), 12.5);
    EXPECT_EQ(screen->desiredValue(), QStringLiteral("12,50\u00a0₽"));

    screen->toggleSign();
    EXPECT_EQ(screen->desired(), -12.5);
    // Three deletions take away the 0, the 5 and the separator but leave the sign. The difference
    // is then −12 − 750.50 = −762.50.
    screen->keypad()->deleteBackward();
    screen->keypad()->deleteBackward();
    screen->keypad()->deleteBackward();
    EXPECT_EQ(screen->desiredText(), QStringLiteral("-12"));
    EXPECT_EQ(screen->differenceText(), QStringLiteral("\u2212762,50\u00a0₽"));

    // Showing the screen again drops what was typed and returns to the current total. The next key
    // starts a new amount again, and a separator as the first key puts a zero in front of itself.
    screen->appear();
    EXPECT_EQ(screen->desiredText(), QStringLiteral("750,5"));
    EXPECT_FALSE(screen->showsDifference());
    screen->keypad()->typeSeparator();
    screen->keypad()->typeDigit(7);
    EXPECT_EQ(screen->desiredText(), QStringLiteral("0,7"));
}

TEST_F(BalanceAdjustmentModelTest, FollowsTheStoreWhileWhatWasTypedStays)
{
    addLedger();
    auto screen = open<BalanceAdjustmentModel>(account());
    screen->setDesired(800);

    // The total moves from 750.50 to 800.50 beneath the typed 800, so the difference turns from
    // +49.50 into −0.50 with no action by the user.
    addTransaction(50, Clock::now(), TransactionKind::income, QStringLiteral("Зарплата"));
    finishEventLoopTurn();

    EXPECT_EQ(screen->current(), 800.5);
    EXPECT_EQ(screen->desired(), 800);
    EXPECT_EQ(screen->differenceText(), QStringLiteral("\u22120,50\u00a0₽"));
}

} // namespace
