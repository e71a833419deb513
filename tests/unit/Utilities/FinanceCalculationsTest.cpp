/*
 * Checks the money arithmetic of FinanceCalculations: balances in the base currency and per
 * account, income and expense of a period, spending by category, and sums of operations without an
 * account. Plain Entry and Transfer values serve where amounts and accounts are enough, and
 * records made by record() where raw kinds or categories matter. Every test converts through the
 * small context of makeContext(), so the expected figures can be worked out by hand. Balances are
 * compared in integer cents, period and category figures in currency units.
 */
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Utilities/FinanceCalculations.h"
#include "tests/unit/Utilities/MoneyFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <list>

using namespace std::chrono_literals;
namespace FC = FinanceCalculations;

namespace {

// A fixed instant keeps the figures independent of the clock. Many operations sit exactly on it,
// which a period counts as inside.
const Instant kMonthStart = Instants::fromSeconds(1'717'200'000);
const DateInterval kMonth{kMonthStart, kMonthStart + 30 * 24h};

// One USD is 92 RUB, so 0.10 USD counts as 9.20 RUB.
const RateQuote kUsd{QStringLiteral("USD"), QStringLiteral("RUB"), QStringLiteral("92"), kMonthStart, kMonthStart};

// RUB base, USD at 92, no rate for KZT; accounts in RUB, USD and KZT.
CurrencyContext makeContext()
{
    // The accounts matter as much as the rate: an operation without a code of its own counts in
    // the currency of its account, so 1000 on usd-card with no code is 92,000 roubles.
    return CurrencyContext(QStringLiteral("RUB"),
                           {{QStringLiteral("rub-card"), QStringLiteral("Карта"), QStringLiteral("RUB")},
                            {QStringLiteral("usd-card"), QStringLiteral("Доллары"), QStringLiteral("USD")},
                            {QStringLiteral("kzt-cash"), QStringLiteral("Тенге"), QStringLiteral("KZT")}},
                           {kUsd}, kMonthStart);
}

// Takes the entry by value and returns the changed copy, so calls can be nested, as in
// at(adjusted(income(100)), kMonthStart).
Entry at(Entry e, Instant date)
{
    e.dateValue = date;
    return e;
}

Entry adjusted(Entry e)
{
    e.adjustment = true;
    return e;
}

// An omitted toAmount stays nullopt, which is not zero: the target is then credited with the
// amount itself, and 100 sent from rub-card to an account counted in roubles nets to nothing.
Transfer transfer(const char* from, const char* to, double amount, std::optional<double> toAmount = std::nullopt)
{
    Transfer t;
    t.from = QString::fromLatin1(from);
    t.to = QString::fromLatin1(to);
    t.amountValue = amount;
    t.toAmountValue = toAmount;
    return t;
}

// The kind is passed as raw text so that a test can store kinds the enum doesn't have. The
// category goes through fromUtf8 because many names are Cyrillic; fromLatin1 would turn each byte
// into a character of its own.
std::shared_ptr<FinanceTransaction> record(double amount, const char* kindRaw, const char* category, Instant date,
                                           std::optional<QString> currency = std::nullopt)
{
    auto t = std::make_shared<FinanceTransaction>();
    t->setAmount(amount);
    t->setKindRawValue(QString::fromLatin1(kindRaw));
    t->setCategoryName(QString::fromUtf8(category));
    t->setDate(date);
    t->setCurrency(currency);
    return t;
}

// Empty ranges with a definite element type, for calls where only the other argument matters.
const std::vector<Entry> kNoEntries;
const std::vector<Transfer> kNoTransfers;

} // namespace

TEST(FinanceCalculations, EmptyInputsGiveZeroFigures)
{
    const CurrencyContext context = makeContext();
    const std::vector<std::shared_ptr<FinanceTransaction>> none;

    // Compared as whole values, so the set of missing codes has to be empty as well as the cents
    // zero.
    EXPECT_EQ(FC::totalBalance(kNoEntries, kNoTransfers, context), MoneyTotal{});
    EXPECT_EQ(FC::summary(kNoEntries, kMonth, context), FinancePeriodSummary{});
    EXPECT_TRUE(FC::spendingByCategory(none, kMonth, context).empty());
    EXPECT_TRUE(FC::unassignedBalances(kNoEntries, context).empty());
    EXPECT_EQ(FC::accountBalance(QStringLiteral("rub-card"), kNoEntries, kNoTransfers), 0);
}

TEST(FinanceCalculations, HalfCentsRoundAwayFromZeroPerOperation)
{
    const CurrencyContext context = makeContext();

    // 10.005 is taken by its written digits, which makes 1000.5 cents and then 1001. The expense
    // gives -1001, so the half moves away from zero and not simply upwards.
    EXPECT_EQ(FC::totalBalance(std::vector{income(10.005)}, kNoTransfers, context).cents, 1001);
    EXPECT_EQ(FC::totalBalance(std::vector{expense(10.005)}, kNoTransfers, context).cents, -1001);
    // Each operation is rounded on its own, not the sum of the doubles.
    EXPECT_EQ(FC::totalBalance(std::vector{income(0.005), income(0.005)}, kNoTransfers, context).cents, 2);
    // 0.10 USD at 92 is 9.2 roubles each: converted one by one, not summed first.
    const std::vector usd{income(0.1, QStringLiteral("USD")), income(0.1, QStringLiteral("USD")),
                          income(0.1, QStringLiteral("USD"))};
    EXPECT_EQ(FC::totalBalance(usd, kNoTransfers, context).cents, 3 * 920);
    // accountBalance takes no context and so converts nothing: the result is in cents of whatever
    // currency the account holds.
    EXPECT_EQ(FC::accountBalance(QStringLiteral("rub-card"), std::vector{income(10.005, std::nullopt, QStringLiteral("rub-card"))},
                                 kNoTransfers),
              1001);
}

TEST(FinanceCalculations, BalanceAdjustmentsCountInBalancesOnly)
{
    const CurrencyContext context = makeContext();
    const std::vector entries{at(adjusted(income(100, std::nullopt, QStringLiteral("rub-card"))), kMonthStart),
                              at(expense(30, std::nullopt, QStringLiteral("rub-card")), kMonthStart)};
    // An Entry has no category, so a record is needed here. It is an expense inside the month with
    // a category and a known currency, which leaves the adjustment flag as the one reason to keep
    // it out of the spending.
    auto adjustment = record(100, "expense", "Коррекция", kMonthStart);
    adjustment->setIsBalanceAdjustment(true);

    // Both balances take the correction: 100.00 - 30.00 is 7000 cents.
    EXPECT_EQ(FC::totalBalance(entries, kNoTransfers, context).cents, 7000);
    EXPECT_EQ(FC::accountBalance(QStringLiteral("rub-card"), entries, kNoTransfers), 7000);
    // The period leaves the correction out, so income is 0 and not 100, while the ordinary expense
    // of 30 stays.
    const FinancePeriodSummary summary = FC::summary(entries, kMonth, context);
    EXPECT_EQ(summary.income, 0);
    EXPECT_EQ(summary.expense, 30);
    EXPECT_TRUE(FC::spendingByCategory(std::vector{adjustment}, kMonth, context).empty());
}

TEST(FinanceCalculations, AnyKindButExactlyIncomeIsAnExpense)
{
    const CurrencyContext context = makeContext();
    // The kind is compared with its case: "Income" and "refund" both count as spending, so the
    // balance is 1 - 10 - 5 = -14.00.
    const std::vector records{record(10, "Income", "Еда", kMonthStart), record(5, "refund", "Еда", kMonthStart),
                              record(1, "income", "Зарплата", kMonthStart)};

    EXPECT_EQ(FC::totalBalance(records, kNoTransfers, context).cents, -1400);
    const FinancePeriodSummary summary = FC::summary(records, kMonth, context);
    EXPECT_EQ(summary.income, 1);
    EXPECT_EQ(summary.expense, 15);
    // The income opens no category of its own, and the two other records share one row of 10 + 5.
    const auto rows = FC::spendingByCategory(records, kMonth, context);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].amount, 15);
}

TEST(FinanceCalculations, AmountsWithoutARateAreReportedOrKeptUnconverted)
{
    const CurrencyContext context = makeContext();
    // The first entry names its currency in lower case and the second gets it from its account;
    // both must end up as the same code KZT, reported once.
    const std::vector entries{at(expense(50, QStringLiteral("kzt")), kMonthStart),
                              at(expense(50, std::nullopt, QStringLiteral("kzt-cash")), kMonthStart),
                              at(income(1, QStringLiteral("EUR")), kMonthStart),
                              at(income(0, QStringLiteral("GBP")), kMonthStart),
                              at(expense(20), kMonthStart)};
    const std::vector records{record(50, "expense", "Еда", kMonthStart, QStringLiteral("KZT")),
                              record(20, "expense", "Еда", kMonthStart)};

    // Of all these entries the 20 RUB expense alone changes the sum. A missing rate doesn't fail
    // the total: the code is named in `missing` and the amount left out.
    const MoneyTotal total = FC::totalBalance(entries, kNoTransfers, context);
    EXPECT_EQ(total.cents, -2000);
    EXPECT_EQ(total.missing, (std::set<QString>{QStringLiteral("EUR"), QStringLiteral("KZT")}))
        << "a zero amount needs no rate";

    const FinancePeriodSummary summary = FC::summary(entries, kMonth, context);
    EXPECT_EQ(summary.income, 0);
    EXPECT_EQ(summary.expense, 20);
    EXPECT_EQ(summary.missing, (std::set<QString>{QStringLiteral("EUR"), QStringLiteral("KZT")}));

    // Both records are in one category, whose row holds just the 20 that could be converted.
    const auto rows = FC::spendingByCategory(records, kMonth, context);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].amount, 20);

    // Inside one account no rate is needed, so the tenge count here though the total leaves them
    // out. The other KZT entry has no account and doesn't belong to this sum.
    EXPECT_EQ(FC::accountBalance(QStringLiteral("kzt-cash"), entries, kNoTransfers), -5000);
    // Operations without an account are summed per currency, unconverted, under the upper-case
    // code. A zero amount still makes a key here, as GBP shows, though it isn't reported as
    // missing. The expense with neither code nor account goes to the base currency, and the
    // kzt-cash entry is absent because it has an account.
    EXPECT_EQ(FC::unassignedBalances(entries, context),
              (std::map<QString, std::int64_t>{{QStringLiteral("EUR"), 100},
                                               {QStringLiteral("GBP"), 0},
                                               {QStringLiteral("KZT"), -5000},
                                               {QStringLiteral("RUB"), -2000}}));
}

TEST(FinanceCalculations, TransfersMoveMoneyBetweenAccountsAndCurrencies)
{
    const CurrencyContext context = makeContext();
    // USD-CARD has to find the account usd-card, as ids match in any case.
    const std::vector transfers{transfer("rub-card", "USD-CARD", 100, 1.1)};

    // The target gets 1.1 USD, which is 101.20 RUB at 92, and the source loses 100.00 RUB: 120
    // cents are gained. The account balances below stay in their own currencies.
    EXPECT_EQ(FC::totalBalance(kNoEntries, transfers, context), (MoneyTotal{120, {}}));
    EXPECT_EQ(FC::accountBalance(QStringLiteral("rub-card"), kNoEntries, transfers), -10000);
    EXPECT_EQ(FC::accountBalance(QStringLiteral("usd-card"), kNoEntries, transfers), 110);
}

TEST(FinanceCalculations, TransferLegsFollowTheirAccounts)
{
    const CurrencyContext context = makeContext();
    struct Case {
        const char* name;
        Transfer transfer;
        MoneyTotal total;
    };
    // The id "gone" belongs to no account, so its 50 are taken as roubles: 5000 cents in, and 1
    // USD or 9200 cents out. In the last case the two legs are judged apart: the tenge leg is
    // named as missing while the rouble leg still adds 10000.
    const Case cases[] = {
        {"same currency without a target amount nets nothing", transfer("rub-card", "rub-card-2", 100), {0, {}}},
        {"an unknown target credits in the base", transfer("usd-card", "gone", 1, 50), {5000 - 9200, {}}},
        {"a leg without a rate is left out", transfer("kzt-cash", "rub-card", 500, 100), {10000, {QStringLiteral("KZT")}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FC::totalBalance(kNoEntries, std::vector{c.transfer}, context), c.total) << c.name;

    // With case ignored both legs fall on one account, so it changes by 90.00 - 100.00, or -1000
    // cents. Counting a single leg would give -10000 or 9000.
    const std::vector toItself{transfer("rub-card", "RUB-CARD", 100, 90)};
    EXPECT_EQ(FC::accountBalance(QStringLiteral("Rub-Card"), kNoEntries, toItself), -1000);
}

TEST(FinanceCalculations, PeriodsIncludeTheirStartAndExcludeTheirEnd)
{
    const CurrencyContext context = makeContext();
    // The amounts are powers of two, so a sum tells which operations were counted: 6 can only be 2
    // + 4, the one exactly on the start and the one a microsecond before the end.
    const std::vector entries{at(expense(1), kMonth.start - 1us), at(expense(2), kMonth.start),
                              at(expense(4), kMonth.end - 1us), at(expense(8), kMonth.end)};
    const std::vector records{record(1, "expense", "A", kMonth.start - 1us), record(2, "expense", "A", kMonth.start),
                              record(4, "expense", "A", kMonth.end - 1us), record(8, "expense", "A", kMonth.end)};

    EXPECT_EQ(FC::summary(entries, kMonth, context).expense, 6);
    EXPECT_EQ(FC::spendingByCategory(records, kMonth, context).at(0).amount, 6);
}

TEST(FinanceCalculations, SpendingGroupsByExactNameLargestFirst)
{
    const CurrencyContext context = makeContext();
    // The first record of a category in the range decides the looks of its row, so the star.fill
    // of the second record must not show up, though its 15 is added.
    auto first = record(10, "expense", "Еда", kMonthStart);
    first->setCategoryIcon(QStringLiteral("cart.fill"));
    first->setCategoryEmoji(QStringLiteral("🍎"));
    first->setCategoryColorName(QStringLiteral("orange"));
    auto second = record(15, "expense", "Еда", kMonthStart);
    second->setCategoryIcon(QStringLiteral("star.fill"));
    // Names are grouped as exact text: a lower-case first letter or a trailing space makes a row
    // of its own. The income of 99 shares a name with the expenses but isn't spending.
    const std::vector records{first,
                              record(30, "expense", "еда", kMonthStart),
                              second,
                              record(1, "expense", "Еда ", kMonthStart),
                              record(1, "expense", "USD", kMonthStart, QStringLiteral("usd")),
                              record(99, "income", "Еда", kMonthStart)};

    const auto rows = FC::spendingByCategory(records, kMonth, context);

    // The order is by converted amount: 92, 30, 10 + 15 = 25, and 1.
    ASSERT_EQ(rows.size(), 4u);
    // One usd becomes 92 and leads the list. Its record never set any looks, so the row shows the
    // defaults of the model.
    EXPECT_EQ(rows[0], (CategorySpending{QStringLiteral("USD"), QStringLiteral("circle.fill"), QString(),
                                         QStringLiteral("auto"), 92}));
    EXPECT_EQ(rows[1].name, QStringLiteral("еда"));
    EXPECT_EQ(rows[1].amount, 30);
    EXPECT_EQ(rows[2], (CategorySpending{QStringLiteral("Еда"), QStringLiteral("cart.fill"), QStringLiteral("🍎"),
                                         QStringLiteral("orange"), 25}));
    EXPECT_EQ(rows[3].name, QStringLiteral("Еда "));
}

TEST(FinanceCalculations, OperationsOfDeletedOrEmptyAccounts)
{
    const CurrencyContext context = makeContext();
    // No account has the id "deleted", so an operation there counts in its own code or else in the
    // base currency. QString() fills the optional with an empty id, which is not the same as
    // nullopt.
    const std::vector entries{expense(10, std::nullopt, QStringLiteral("deleted")),
                              expense(1, QStringLiteral("USD"), QStringLiteral("deleted")),
                              expense(5, std::nullopt, QString())};

    EXPECT_EQ(FC::totalBalance(entries, kNoTransfers, context).cents, -1000 - 9200 - 500);
    EXPECT_EQ(FC::accountBalance(QStringLiteral("rub-card"), entries, kNoTransfers), 0);
    EXPECT_TRUE(FC::unassignedBalances(entries, context).empty()) << "an empty account id is still an account";
}

TEST(FinanceCalculations, SumsStopAtThe64BitLimitsInsteadOfWrapping)
{
    const CurrencyContext context = makeContext();
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

    // Each income alone already stops at the maximum, so adding the second would wrap to a
    // negative number without a saturating sum.
    EXPECT_EQ(FC::totalBalance(std::vector{income(1e300), income(1e300)}, kNoTransfers, context).cents, kMax);
    // The first expense pins the sum at the minimum. The second is 10^19 cents, beyond the 64-bit
    // range by itself, and must leave it there.
    EXPECT_EQ(FC::totalBalance(std::vector{expense(1e300), expense(1e17)}, kNoTransfers, context).cents, kMin);
    // A negative expense raises the balance. Its cents stop at the minimum, whose negation doesn't
    // fit into 64 bits, so the sign change has to saturate too.
    EXPECT_EQ(FC::totalBalance(std::vector{expense(-1e300)}, kNoTransfers, context).cents, kMax);
    // The amount itself fits, being 10^18 cents; multiplying by 92 is what passes the limit.
    EXPECT_EQ(FC::totalBalance(std::vector{income(1e16, QStringLiteral("USD"))}, kNoTransfers, context).cents, kMax);
    // Sending a negative amount credits the source, so the debit of a transfer needs the same care
    // when it changes the sign.
    EXPECT_EQ(FC::accountBalance(QStringLiteral("a"), kNoEntries, std::vector{transfer("a", "b", -1e300)}), kMax);
}

TEST(FinanceCalculations, ReadsLiveStoreResultsDirectly)
{
    auto store = openMemoryStore();
    RecordContext& db = store->mainContext();
    // The salary has no code, so it is in dollars through usd-card.
    auto salary = std::make_shared<FinanceTransaction>(QUuid::createUuid(), 1000, kMonthStart, QString(),
                                                       QStringLiteral("Зарплата"), QStringLiteral("banknote.fill"),
                                                       QString(), QStringLiteral("auto"), false, TransactionKind::income,
                                                       QStringLiteral("usd-card"), std::nullopt, kMonthStart);
    db.insert(salary);
    db.insert(record(250.5, "expense", "Продукты", kMonthStart + 1h));
    auto move = std::make_shared<FinanceTransfer>(QStringLiteral("t1"), kMonthStart);
    move->setFromAccountID(QStringLiteral("usd-card"));
    move->setToAccountID(QStringLiteral("rub-card"));
    move->setAmount(100);
    move->setToAmount(9000);
    db.insert(move);
    db.save();
    // The fetched records go to the calculations as they are, without being copied into Entry or
    // Transfer first.
    const auto transactions = db.fetch(FetchDescriptor<FinanceTransaction>{});
    const auto transfers = db.fetch(FetchDescriptor<FinanceTransfer>{});
    const CurrencyContext context = makeContext();

    // 1000 USD = 92,000; −250.50; the transfer loses 9,200 − 9,000 = 200.
    EXPECT_EQ(FC::totalBalance(transactions, transfers, context), (MoneyTotal{9200000 - 25050 - 20000, {}}));
    // 1000 received less 100 sent, in dollars: the rate plays no part.
    EXPECT_EQ(FC::accountBalance(QStringLiteral("usd-card"), transactions, transfers), 90000);
    // summary isn't given the transfers, so money moved between accounts is neither income nor
    // expense.
    const FinancePeriodSummary summary = FC::summary(transactions, kMonth, context);
    EXPECT_EQ(summary.income, 92000);
    EXPECT_EQ(summary.expense, 250.5);
    EXPECT_EQ(FC::spendingByCategory(transactions, kMonth, context).at(0).name, QStringLiteral("Продукты"));
}

TEST(FinanceCalculations, AnyRangeOfOperationsGivesTheSameFigures)
{
    const CurrencyContext context = makeContext();
    // The different remainders mix kinds, categories and currencies. The last date is 99 hours
    // after the start, so all the records fall within the 30 days.
    std::vector<std::shared_ptr<FinanceTransaction>> records;
    for (int i = 0; i < 100; ++i) // more than the look-ahead of the loops
        records.push_back(record(1.25 * i, i % 3 ? "expense" : "income", i % 2 ? "A" : "B", kMonthStart + i * 1h,
                                 i % 5 ? std::nullopt : std::optional<QString>(QStringLiteral("USD"))));
    // A list has no random access and bare pointers own nothing, so the calculations can rely only
    // on walking the range and following its elements. `records` keeps the objects alive for both.
    const std::list<std::shared_ptr<FinanceTransaction>> linked(records.begin(), records.end());
    std::vector<const FinanceTransaction*> raw;
    for (const auto& r : records)
        raw.push_back(r.get());

    const MoneyTotal total = FC::totalBalance(records, kNoTransfers, context);
    const FinancePeriodSummary summary = FC::summary(records, kMonth, context);
    const auto spending = FC::spendingByCategory(records, kMonth, context);

    // Guards the comparisons below, which would also hold if nothing had been counted at all.
    EXPECT_NE(total.cents, 0);
    EXPECT_EQ(FC::totalBalance(linked, kNoTransfers, context), total);
    EXPECT_EQ(FC::totalBalance(raw, kNoTransfers, context), total);
    EXPECT_EQ(FC::summary(linked, kMonth, context), summary);
    EXPECT_EQ(FC::summary(raw, kMonth, context), summary);
    EXPECT_EQ(FC::spendingByCategory(linked, kMonth, context), spending);
    EXPECT_EQ(FC::spendingByCategory(raw, kMonth, context), spending);
}
