/*
 * Checks that figures computed from narrow row values, read through LiveRows, equal those computed
 * from full FinanceTransaction and FinanceTransfer records. Random ledgers are saved and then
 * changed turn by turn; after finishEventLoopTurn() the live rows, a fresh read and the
 * incrementally kept HomeFigures are compared with a new fetch. Further tests stream rows through
 * the fold types, use many accounts and codes, and write unusual cells with SQL. The records'
 * figures are the reference, so an error in FinanceCalculations that affects both sides alike
 * wouldn't show here.
 */
#include "Utilities/HomeFigures.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Utilities/SpendingValues.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Platform/Sqlite.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/FinanceCalculations.h"
#include "tests/support/StoreFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// The case differs on purpose: ACC-USD has to find the context's acc-usd. The empty id must stay
// last, because transfers draw from the first three entries and operations from all four.
const QString kAccounts[] = {QStringLiteral("acc-rub"), QStringLiteral("ACC-USD"), QStringLiteral("acc-eur"), QString()};
// nullptr stands for no code and "" for a code that is set but empty. KZT has no rate in
// contextFor, so the missing codes are compared too.
const char* const kCurrencies[] = {nullptr, "RUB", "usd", "EUR", "KZT", ""};
// Names that differ only in case, an empty name, and one name under two looks.
const char* const kCategories[][3] = {{"Еда", "fork.knife", "🍔"}, {"еда", "fork.knife", ""}, {"", "circle.fill", ""},
                                      {"Такси", "car.fill", "🚕"}, {"Такси", "car", "🚗"}, {"Кафе", "cup.and.saucer.fill", "☕"}};

CurrencyContext contextFor(Instant now)
{
    // The euro is quoted the other way round, from RUB to EUR, so turning euros into roubles has
    // to divide: 1 EUR is 1 / 0.0103, about 97.09 RUB. The dollar covers the multiplying
    // direction.
    return CurrencyContext(QStringLiteral("RUB"),
                           {{QStringLiteral("acc-rub"), QStringLiteral("Карта"), QStringLiteral("RUB")},
                            {QStringLiteral("acc-usd"), QStringLiteral("Доллары"), QStringLiteral("usd")},
                            {QStringLiteral("acc-eur"), QStringLiteral("Евро"), QStringLiteral("EUR")}},
                           {{QStringLiteral("USD"), QStringLiteral("RUB"), QStringLiteral("91.37"), now, now},
                            {QStringLiteral("RUB"), QStringLiteral("EUR"), QStringLiteral("0.0103"), now, now}},
                           now);
}

// Random stores: operations in every currency form (own code in any case, an account's, none,
// a code without a rate), every kind and the adjustment flag, over two years; transfers between
// the accounts, some with a second amount.
class RandomLedger {
public:
    explicit RandomLedger(std::uint32_t seed) : m_random(seed) {}

    std::shared_ptr<FinanceTransaction> transaction(Instant now)
    {
        std::uniform_int_distribution<int> pick(0, 1000);
        auto record = std::make_shared<FinanceTransaction>();
        // Roughly every seventh amount is a multiple of half a cent, which makes rounding ties
        // common. The others are whole cents up to 1000 * 1000 / 100 = 10,000.00, zero included.
        record->setAmount(pick(m_random) % 7 == 0 ? 0.005 * pick(m_random) : pick(m_random) * pick(m_random) / 100.0);
        // Steps of 17 hours reach back 17,000 hours. The month has 720, so roughly one operation
        // in 24 falls inside it and the period bounds really select.
        record->setDate(now - std::chrono::hours(pick(m_random) * 17));
        // "other" is no known kind and has to count as an expense on both sides.
        record->setKindRawValue(pick(m_random) % 3 == 0 ? QStringLiteral("income") : pick(m_random) % 5 ? QStringLiteral("expense") : QStringLiteral("other"));
        record->setIsBalanceAdjustment(pick(m_random) % 11 == 0);
        const QString& account = kAccounts[pick(m_random) % 4];
        // An empty draw becomes either no account or an account with an empty id, since only the
        // first goes to the unassigned balances.
        record->setAccountID(account.isEmpty() && pick(m_random) % 2 ? std::nullopt : std::optional<QString>(account));
        const char* currency = kCurrencies[pick(m_random) % 6];
        record->setCurrency(currency ? std::optional<QString>(QString::fromLatin1(currency)) : std::nullopt);
        const auto& category = kCategories[pick(m_random) % 6];
        record->setCategoryName(QString::fromUtf8(category[0]));
        record->setCategoryIcon(QString::fromUtf8(category[1]));
        record->setCategoryEmoji(QString::fromUtf8(category[2]));
        record->setCategoryColorName(pick(m_random) % 2 ? QStringLiteral("orange") : QStringLiteral("auto"));
        return record;
    }

    std::shared_ptr<FinanceTransfer> transfer(Instant now)
    {
        std::uniform_int_distribution<int> pick(0, 1000);
        auto record = std::make_shared<FinanceTransfer>(QStringLiteral("t-%1").arg(pick(m_random)), now);
        record->setFromAccountID(kAccounts[pick(m_random) % 3]);
        // Targets are stored in upper case, so a balance comes out right only if ids are matched
        // without regard to case.
        record->setToAccountID(kAccounts[pick(m_random) % 3].toUpper());
        // Quarters are whole cents, while the eighths of the second amount can end on a half: 1 /
        // 8 = 0.125 is 12.5 cents and rounds to 13.
        record->setAmount(pick(m_random) / 4.0);
        if (pick(m_random) % 2)
            record->setToAmount(pick(m_random) / 8.0);
        return record;
    }

    // Gives 0 to below - 1, so `below` must be at least 1. It draws from the same generator as the
    // records, which makes the order of calls part of what a seed reproduces.
    int number(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

private:
    std::mt19937 m_random;
};

struct FullRecords {
    std::vector<std::shared_ptr<FinanceTransaction>> transactions;
    std::vector<std::shared_ptr<FinanceTransfer>> transfers;
};

// The result is a snapshot of the moment, so the tests call it again after each round of changes.
FullRecords fetchAll(RecordContext& context)
{
    return {context.fetch(FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}}),
            context.fetch(FetchDescriptor<FinanceTransfer>{})};
}

// A random ledger per seed in a store of its own, and this month by the clock.
class NarrowFiguresTest : public ::testing::TestWithParam<std::uint32_t> {
protected:
    // 300 random operations and `transfers` random transfers, saved, with the store's queued work run.
    void fill(int transfers)
    {
        for (int i = 0; i < 300; ++i)
            context.insert(random.transaction(now));
        for (int i = 0; i < transfers; ++i)
            context.insert(random.transfer(now));
        context.save();
        finishEventLoopTurn();
    }

    // A turn's unsaved changes to `records` (the store's operations): a few, or many every sixth
    // turn; each removes one, gives one some of a new random operation's values through `edit`, or
    // adds one.
    void changeRandomly(int turn, const std::vector<std::shared_ptr<FinanceTransaction>>& records,
                        const std::function<void(FinanceTransaction&, const FinanceTransaction&)>& edit)
    {
        // Ordinary turns make one to four changes and every sixth makes 80, so small updates and
        // large batches are both covered.
        const int changes = turn % 6 == 5 ? 80 : 1 + random.number(4);
        for (int i = 0; i < changes; ++i) {
            // 0 removes, 1 edits, 2 and 3 add, so the ledger tends to grow. With no records to
            // pick from, every draw adds.
            const int what = random.number(4);
            if (what == 0 && !records.empty()) {
                // `records` isn't refreshed during the turn, so the same record can be drawn again
                // after its removal.
                context.remove(records[std::size_t(random.number(int(records.size())))]);
            } else if (what == 1 && !records.empty()) {
                const auto& record = records[std::size_t(random.number(int(records.size())))];
                // The new operation only lends its values and isn't inserted. `edit` picks the
                // fields to copy, so each test changes those its own narrow values depend on.
                edit(*record, *random.transaction(now));
            } else {
                context.insert(random.transaction(now));
            }
        }
    }

    RandomLedger random{GetParam()};
    // Members are initialised in the order of declaration: `currency` and `month` need `now`, and
    // `context` needs `container`, so these lines can't be reordered freely.
    const Instant now = Clock::now();
    const CurrencyContext currency = contextFor(now);
    const DateInterval month{now - std::chrono::hours(24 * 30), now};
    std::shared_ptr<RecordContainer> container = makeMemoryStore();
    RecordContext& context = container->mainContext();
};

TEST_P(NarrowFiguresTest, PlainValuesGiveTheRecordsFiguresToTheCentAndStayLiveThroughRandomTurns)
{
    fill(20);

    LiveRows<TransactionValues> entries(context, TransactionValues::reading());
    LiveRows<TransferValues> transfers(context, TransferValues::reading());
    HomeFigures figures;
    // The figures start from all the rows; after this they are kept up from what each turn removed
    // and added, as long as that is possible.
    figures.recompute(entries.rows(), transfers.rows(), month, currency);
    // Only the operations are watched, which is enough because changeRandomly leaves the transfers
    // as fill() made them.
    QObject::connect(&entries, &LiveQueryBase::changed, [&] {
        // After a complete new read the removed and added rows don't describe the change, so the
        // test for it comes first and follow() is skipped. When follow() returns false the figures
        // are rebuilt in the same way.
        if (entries.wasReadAgain() || !figures.follow(entries.removedThisTurn(), entries.addedThisTurn(), month, currency))
            figures.recompute(entries.rows(), transfers.rows(), month, currency);
    });

    for (int turn = 0; turn < 25; ++turn) {
        // Fetched before the changes, to have current records to remove or edit.
        FullRecords full = fetchAll(context);
        // Unsaved changes of the turn are seen by both reads.
        changeRandomly(turn, full.transactions, [](FinanceTransaction& record, const FinanceTransaction& other) {
            // These fields decide the figures. A new date can carry an operation into or out of
            // the month, and a new code can make its rate known or missing.
            record.setAmount(other.amount());
            record.setCurrency(other.currency());
            record.setDate(other.date());
        });
        // A separate read, because `entries` itself catches up only at the end of the turn and is
        // compared after finishEventLoopTurn() below.
        const auto unsaved = LiveRows<TransactionValues>::readOnce(context, TransactionValues::reading());
        full = fetchAll(context);
        EXPECT_EQ(FinanceCalculations::totalBalance(unsaved, transfers.rows(), currency),
                  FinanceCalculations::totalBalance(full.transactions, full.transfers, currency));
        // Summed as read, none kept: the same total.
        FinanceCalculations::TotalBalanceFold streamed(currency);
        const std::size_t streamedCount = LiveRows<TransactionValues>::forEachOnce(
            context, TransactionValues::balanceReading(), [&](const TransactionValues& entry) { streamed.add(entry); });
        // A fold takes operations and transfers in separate calls, and its total is complete only
        // after both loops.
        for (const TransferValues& transfer : transfers.rows())
            streamed.addTransfer(transfer);
        // The count catches skipped rows that the total wouldn't reveal, such as operations with a
        // zero amount.
        EXPECT_EQ(streamedCount, full.transactions.size());
        EXPECT_EQ(streamed.result(), FinanceCalculations::totalBalance(full.transactions, full.transfers, currency));
        finishEventLoopTurn();
        full = fetchAll(context);

        // Stops here when rows are lost or doubled, since every later comparison would then fail
        // for the same reason.
        ASSERT_EQ(entries.rows().size(), full.transactions.size());
        // The rows are compared in sequence, so the live list has to keep the order of a fresh
        // read and not just its contents.
        EXPECT_EQ(entries.rows(), LiveRows<TransactionValues>::readOnce(context, TransactionValues::reading()));
        EXPECT_EQ(FinanceCalculations::totalBalance(entries.rows(), transfers.rows(), currency),
                  FinanceCalculations::totalBalance(full.transactions, full.transfers, currency));
        EXPECT_EQ(FinanceCalculations::summary(entries.rows(), month, currency),
                  FinanceCalculations::summary(full.transactions, month, currency));
        EXPECT_EQ(FinanceCalculations::unassignedBalances(entries.rows(), currency),
                  FinanceCalculations::unassignedBalances(full.transactions, currency));
        const auto balances = FinanceCalculations::accountBalances(entries.rows(), transfers.rows());
        // The list includes the empty id and the upper-case spelling, so both have to give the
        // same sum from values and from records.
        for (const QString& account : kAccounts) {
            EXPECT_EQ(FinanceCalculations::accountBalance(account, entries.rows(), transfers.rows()),
                      FinanceCalculations::accountBalance(account, full.transactions, full.transfers));
            // accountBalances works out every account in one pass and keys them by lower-case id,
            // hence toLower(). An account without operations has no key, and value() then gives
            // zero.
            EXPECT_EQ(balances.value(account.toLower()), FinanceCalculations::accountBalance(account, full.transactions, full.transfers));
        }
        // Closes the circle for the incremental path: after many turns of follow() the figures
        // must still equal a computation from nothing.
        EXPECT_EQ(figures.total(), FinanceCalculations::totalBalance(full.transactions, full.transfers, currency));
        EXPECT_EQ(figures.summary(), FinanceCalculations::summary(full.transactions, month, currency));
    }
}

// Spending by category takes the first operation's looks, so both reads go in the store's order.
TEST_P(NarrowFiguresTest, SpendingValuesGiveTheRecordsSpendingByCategoryAndStayLiveThroughRandomTurns)
{
    // Spending takes no transfers, so none are made.
    fill(0);
    LiveRows<SpendingValues> rows(context, SpendingValues::reading());

    for (int turn = 0; turn < 25; ++turn) {
        auto full = context.fetch(FetchDescriptor<FinanceTransaction>{});
        changeRandomly(turn, full, [](FinanceTransaction& record, const FinanceTransaction& other) {
            record.setAmount(other.amount());
            // Changing kind, name or emoji can move an operation into another category, take it
            // out of the spending, or alter the look its category shows.
            record.setKindRawValue(other.kindRawValue());
            record.setCategoryName(other.categoryName());
            record.setCategoryEmoji(other.categoryEmoji());
            record.setDate(other.date());
        });
        finishEventLoopTurn();
        full = context.fetch(FetchDescriptor<FinanceTransaction>{});

        const auto expected = FinanceCalculations::spendingByCategory(full, month, currency);
        // Two empty lists would compare as equal and prove nothing, so the month has to hold some
        // spending.
        ASSERT_FALSE(expected.empty());
        // Equal order matters more here than for sums: with another first operation a category
        // such as "Такси", stored under two looks, could get a different icon.
        EXPECT_EQ(rows.rows(), LiveRows<SpendingValues>::readOnce(context, SpendingValues::reading()));
        EXPECT_EQ(FinanceCalculations::spendingByCategory(rows.rows(), month, currency), expected);
        EXPECT_EQ(FinanceCalculations::spendingByCategory(LiveRows<SpendingValues>::readOnce(context, SpendingValues::reading()),
                                                          month, currency),
                  expected);
    }
}

// The suffix names each run after its seed, as in seed17, so a failing ledger can be rerun by its
// name. Suffixes have to be unique and made of characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Seeds, NarrowFiguresTest, ::testing::Values(1u, 2u, 3u, 17u, 4242u),
                         [](const auto& info) { return "seed" + std::to_string(info.param); });

// More accounts and codes than any fixed table of looks-ups holds: each operation must still find
// its own account's currency and sum, ids and codes in any case, an empty own code falling back to
// the account's.
TEST(NarrowFigures, ManyAccountsAndCodesGiveTheRecordsFigures)
{
    const Instant now = Clock::now();
    std::vector<CurrencyContext::Account> accounts;
    const char* const codes[] = {"RUB", "USD", "EUR", "KZT"};
    // The currencies repeat every four accounts, so an operation matched to the wrong account
    // would usually be counted in the wrong currency: acc-1 is in USD and acc-2 in EUR.
    for (int i = 0; i < 150; ++i)
        accounts.push_back({QStringLiteral("acc-%1").arg(i), QStringLiteral("Счёт %1").arg(i), QString::fromLatin1(codes[i % 4])});
    const CurrencyContext currency(QStringLiteral("RUB"), accounts,
                                   {{QStringLiteral("USD"), QStringLiteral("RUB"), QStringLiteral("91.37"), now, now},
                                    {QStringLiteral("RUB"), QStringLiteral("EUR"), QStringLiteral("0.0103"), now, now}},
                                   now);
    // nullptr and "" both leave the currency to the account. GEL belongs to no account and has no
    // rate.
    const char* const own[] = {nullptr, "", "usd", "EUR", "GEL", "rub"};
    auto container = makeMemoryStore();
    RecordContext& context = container->mainContext();
    std::mt19937 random(5);
    for (int i = 0; i < 2000; ++i) {
        auto record = std::make_shared<FinanceTransaction>();
        record->setAmount(double(random() % 100000) / 100.0);
        // Up to 2000 hours back, of which the last 720 are the month, so a good third of the
        // operations count in the period figures.
        record->setDate(now - std::chrono::hours(random() % 2000));
        record->setKindRawValue(random() % 3 ? QStringLiteral("expense") : QStringLiteral("income"));
        const int account = int(random() % 160); // some ids no account has
        QString id = QStringLiteral("acc-%1").arg(account);
        // About one in seven has no account, which feeds the unassigned balances. Half of the
        // others carry the id in upper case.
        record->setAccountID(random() % 7 == 0 ? std::nullopt : std::optional<QString>(random() % 2 ? id : id.toUpper()));
        const char* code = own[random() % 6];
        record->setCurrency(code ? std::optional<QString>(QString::fromLatin1(code)) : std::nullopt);
        context.insert(record);
    }
    context.save();
    const DateInterval month{now - std::chrono::hours(24 * 30), now};

    const auto values = LiveRows<TransactionValues>::readOnce(context, TransactionValues::reading());
    const auto spending = LiveRows<SpendingValues>::readOnce(context, SpendingValues::reading());
    const auto records = context.fetch(FetchDescriptor<FinanceTransaction>{});
    const std::vector<TransferValues> noTransfers;
    const std::vector<std::shared_ptr<FinanceTransfer>> noTransferRecords;

    const MoneyTotal total = FinanceCalculations::totalBalance(records, noTransferRecords, currency);
    // Fixes the set itself before `total` serves as the reference. GEL can come only from an
    // operation's own code and KZT only through an account, so both ways of finding a currency are
    // shown to work.
    EXPECT_EQ(total.missing, (std::set<QString>{QStringLiteral("GEL"), QStringLiteral("KZT")}));
    EXPECT_EQ(FinanceCalculations::totalBalance(values, noTransfers, currency), total);
    EXPECT_EQ(FinanceCalculations::summary(values, month, currency), FinanceCalculations::summary(records, month, currency));
    EXPECT_EQ(FinanceCalculations::unassignedBalances(values, currency), FinanceCalculations::unassignedBalances(records, currency));
    EXPECT_EQ(FinanceCalculations::accountBalances(values, noTransfers), FinanceCalculations::accountBalances(records, noTransferRecords));
    EXPECT_EQ(FinanceCalculations::spendingByCategory(spending, month, currency),
              FinanceCalculations::spendingByCategory(records, month, currency));

    // The same figures summed row by row as the store hands them out (in the order of its balance
    // index, not of the rows), nothing kept.
    FinanceCalculations::TotalBalanceFold streamedTotal(currency);
    FinanceCalculations::SummaryFold streamedMonth(month, currency);
    FinanceCalculations::UnassignedBalancesFold streamedUnassigned(currency);
    FinanceCalculations::AccountBalancesFold streamedBalances;
    // One pass over the store feeds four folds, each with its own state. The balance reading
    // therefore has to fill in the date, kind, account and adjustment flag as well as the amount.
    const std::size_t streamed = LiveRows<TransactionValues>::forEachOnce(context, TransactionValues::balanceReading(),
                                                                           [&](const TransactionValues& entry) {
                                                                               streamedTotal.add(entry);
                                                                               streamedMonth.add(entry);
                                                                               streamedUnassigned.add(entry);
                                                                               streamedBalances.add(entry);
                                                                           });
    // Shows that the pass handed out as many rows as there are records, including those that
    // change no sum.
    EXPECT_EQ(streamed, records.size());
    EXPECT_EQ(streamedTotal.result(), total);
    EXPECT_EQ(streamedMonth.result(), FinanceCalculations::summary(records, month, currency));
    EXPECT_EQ(streamedUnassigned.result(), FinanceCalculations::unassignedBalances(records, currency));
    EXPECT_EQ(streamedBalances.result(), FinanceCalculations::accountBalances(records, noTransferRecords));
}

// Amounts another version may have left: an empty cell, a text, more than two decimals, beyond
// the range of cents. Records are loaded from the file, not kept from before the change.
TEST(NarrowFigures, OddStoredAmountsCountAsTheLoadedRecordsDo)
{
    // A context without accounts and rates is enough, as the records carry no currency and nothing
    // has to be converted.
    const CurrencyContext currency;
    // These are pasted into the SQL as they stand: NULL makes an empty cell, and the inner quotes
    // of '12.5' make it a text and not a number.
    const char* const amounts[] = {"NULL", "0.005", "12.345", "-0.015", "1e300", "-1e300", "'12.5'", "'abc'", "1e17"};
    const QString name = QStringLiteral("narrow-odd-amounts");
    // The store is opened by name so that its contents outlast the container: it is closed,
    // changed through SQLite and opened again for each amount.
    const auto open = [&] { return RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true}); };
    {
        // The inner scope lets go of the container before the file is opened directly.
        auto container = open();
        for (int i = 0; i < 2; ++i) {
            auto record = std::make_shared<FinanceTransaction>();
            // One record of each kind. The UPDATE below changes the income alone, so the expense
            // stays as an ordinary neighbour.
            record->setKindRawValue(i ? QStringLiteral("income") : QStringLiteral("expense"));
            container->mainContext().insert(record);
        }
        container->mainContext().save();
    }
    for (const char* amount : amounts) {
        SCOPED_TRACE(amount);
        {
            // This connection also ends with its scope, before the store is opened again.
            auto db = SqliteDatabase::open(RecordContainer::filePathFor(name), false);
            db->exec((std::string("UPDATE \"FinanceTransaction\" SET \"amount\" = ") + amount
                      + " WHERE \"kindRawValue\" = 'income'").c_str());
        }
        auto container = open();
        RecordContext& context = container->mainContext();
        const auto values = LiveRows<TransactionValues>::readOnce(context, TransactionValues::reading());
        const auto records = context.fetch(FetchDescriptor<FinanceTransaction>{});
        const std::vector<TransferValues> noTransfers;
        const std::vector<std::shared_ptr<FinanceTransfer>> noTransferRecords;
        // No expected figure is written down: whatever a cell is read as, the narrow value and the
        // loaded record have to agree on it.
        EXPECT_EQ(FinanceCalculations::totalBalance(values, noTransfers, currency),
                  FinanceCalculations::totalBalance(records, noTransferRecords, currency));
        EXPECT_EQ(FinanceCalculations::accountBalances(values, noTransfers), FinanceCalculations::accountBalances(records, noTransferRecords));
    }
}

TEST(LiveRows, AnEmptyCellReadsAsTheRecordsDeclaredDefault)
{
    auto container = makeMemoryStore();
    RecordContext& context = container->mainContext();
    auto record = std::make_shared<FinanceTransaction>();
    record->setAmount(12.5);
    record->setAccountID(QStringLiteral("a"));
    context.insert(record);
    context.save();
    // Writes to the table without going through the record object, which still holds the account
    // "a". The read below has to take its values from the cells.
    auto& clear = context.prepareRead("UPDATE \"FinanceTransaction\" SET \"kindRawValue\" = NULL, \"accountID\" = NULL");
    clear.run();

    const auto rows = LiveRows<TransactionValues>::readOnce(context, TransactionValues::reading());

    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind(), TransactionKind::expense);
    // The UPDATE left the amount alone, so an emptied cell must not disturb its neighbours in the
    // row.
    EXPECT_EQ(rows[0].amount(), 12.5);
    // For an optional column the default is no value at all, not an empty id.
    EXPECT_FALSE(rows[0].accountID().has_value());
}

TEST(LiveRows, EmptyCategoryCellsReadAsTheRecordsDeclaredDefaults)
{
    auto container = makeMemoryStore();
    RecordContext& context = container->mainContext();
    auto record = std::make_shared<FinanceTransaction>();
    record->setCategoryName(QStringLiteral("Еда"));
    record->setCategoryIcon(QStringLiteral("fork.knife"));
    record->setCategoryEmoji(QStringLiteral("🍔"));
    context.insert(record);
    context.save();
    auto& clear = context.prepareRead(
        "UPDATE \"FinanceTransaction\" SET \"categoryIcon\" = NULL, \"categoryEmoji\" = NULL, \"categoryColorName\" = NULL");
    clear.run();
    // Supplies the declared defaults to compare with, so the test follows the model if its default
    // icon or colour changes.
    const FinanceTransaction blank{FinanceTransaction::Blank{}};

    const auto rows = LiveRows<SpendingValues>::readOnce(context, SpendingValues::reading());

    ASSERT_EQ(rows.size(), 1u);
    // The name wasn't cleared and must come through, which shows that defaults are filled in cell
    // by cell and not for the whole row.
    EXPECT_EQ(rows[0].categoryName(), QStringLiteral("Еда"));
    EXPECT_EQ(rows[0].categoryIcon(), blank.categoryIcon());
    EXPECT_EQ(rows[0].categoryEmoji(), QString());
    EXPECT_EQ(rows[0].categoryColorName(), blank.categoryColorName());
}

} // namespace
