/*
 * Runs TransactionListModel over a SQLite store and checks which operations it lists, how few rows
 * it holds while scrolled, and how it follows deletions, store changes and failing saves. The
 * usual path is fill() to write operations, setEnvironment() to attach the model, then ids()
 * compared with expectedIDs(), which fetches the same history through the context and filters it
 * in plain C++. Changes made to the store after that need finishEventLoopTurn() before the list is
 * compared. Tests that expect remove() to work put a sync account into the environment first,
 * because the model refuses to delete without one.
 */
#include "App/Operations/TransactionListModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/Sqlite.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

class TransactionListModelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Amount texts are compared letter for letter further down, with their minus sign,
        // no-break space and currency sign, so the locale can't be left to the machine that runs
        // the test.
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        provider.setStore(store.get());
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
    }
    void TearDown() override
    {
        // The override is static and would outlive this fixture, so it is taken back for whatever
        // test runs next.
        DeviceLocale::setForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // `count` operations; every seventh is income, every fifth shares its date with the one before.
    void fill(int count)
    {
        // Read once, so that the offsets below count from the same instant.
        const Instant base = Clock::now();
        Instant date = base;
        for (int i = 0; i < count; ++i) {
            // 7919 shares no factor with 100000, so two different i below 100000 never get the
            // same offset: i = 13 gives 102947 % 100000 = 2947 minutes. Equal dates are therefore
            // only the intended pairs, such as i = 4 and i = 5, both 31676 minutes back. The
            // offsets also jump about, so insertion order is not date order and the model has to
            // sort.
            if (i % 5 != 0)
                date = base - std::chrono::minutes((i * 7919) % 100000);
            // The cycles of 7 (kind), 3 (category) and 4 (note) share no factor, so every mix of
            // the three turns up within 84 operations.
            auto record = addTransaction(i + 1, date, i % 7 == 0 ? TransactionKind::income : TransactionKind::expense,
                                         i % 3 == 0 ? QStringLiteral("Кафе") : QStringLiteral("Продукты"));
            // The word in capitals lets a lower-case search prove that letter case is ignored for
            // Cyrillic too, not just for ASCII.
            record->setNote(i % 4 == 0 ? QStringLiteral("Обед с КОЛЛЕГАМИ %1").arg(i) : QString());
        }
        finishEventLoopTurn();
    }

    // What the whole-history fetch lists, filtered as the model should.
    QStringList expectedIDs(const std::function<bool(const FinanceTransaction&)>& keep)
    {
        QStringList ids;
        // Date is the only sort key given, so the order of operations with equal dates is whatever
        // the fetch yields. The model must break such ties in the same way, or the comparisons
        // with ids() fail on the pairs fill() makes.
        for (const auto& record : context().fetch(FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}}))
            if (keep(*record))
                ids << record->id().toString(QUuid::WithoutBraces);
        return ids;
    }

    // Every row, the search's later windows read in as a scrolling view would.
    static QStringList ids(TransactionListModel& model)
    {
        // Rows are counted only after this loop, because a searched list reports just the windows
        // read so far. The loop ends when canFetchMore() turns false, so a model that went on
        // promising rows would hang the test here.
        while (model.canFetchMore({}))
            model.fetchMore({});
        QStringList ids;
        for (int row = 0; row < model.rowCount(); ++row)
            ids << model.data(model.index(row), TransactionListModel::RecordIDRole).toString();
        return ids;
    }

    CurrencyContextProvider provider;
};

TEST_F(TransactionListModelTest, ListsEveryOperationNewestFirstWindowByWindowHoldingOnlyAFew)
{
    fill(537);
    TransactionListModel model;
    // Checks the model's signals and indexes against Qt's rules for as long as it lives and aborts
    // on the first breach. It is created before setEnvironment(), so the first filling of the
    // model is watched as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    EXPECT_EQ(model.rowCount(), 537);
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction&) { return true; }));
    // Checked right after ids() has read all 537 rows, when a model that kept everything it had
    // read would hold far more than this limit.
    EXPECT_LE(model.heldRowCount(), TransactionListModel::keptWindows * TransactionListModel::windowSize);

    // Straight to the end and back, past windows dropped long ago.
    const QStringList all = ids(model);
    EXPECT_EQ(model.data(model.index(536), TransactionListModel::RecordIDRole).toString(), all.last());
    EXPECT_EQ(model.data(model.index(260), TransactionListModel::RecordIDRole).toString(), all[260]);
    EXPECT_EQ(model.data(model.index(0), TransactionListModel::RecordIDRole).toString(), all.first());
}

TEST_F(TransactionListModelTest, FiltersByKindAndSearchesCategoryThenNoteInAnyLetterCase)
{
    fill(300);
    auto other = addTransaction(5, Clock::now(), TransactionKind::expense, QStringLiteral("Такси"));
    // A kind that is neither income nor expense. The "expense" filter keeps whatever is not
    // income, so this operation must be listed there, and its amount of 5 must carry the minus
    // sign of an expense.
    other->setKindRawValue(QStringLiteral("refund"));
    finishEventLoopTurn();
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    model.setKindFilter(QStringLiteral("income"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.kindRawValue() == QLatin1String("income"); }));

    model.setKindFilter(QStringLiteral("expense"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.kindRawValue() != QLatin1String("income"); }));
    const int otherRow = int(ids(model).indexOf(other->id().toString(QUuid::WithoutBraces)));
    ASSERT_GE(otherRow, 0);
    EXPECT_EQ(model.data(model.index(otherRow), TransactionListModel::AmountTextRole).toString(), QStringLiteral("\u22125\u00a0₽"));

    model.setSearchText(QStringLiteral("коллегами"));
    // The "expense" filter from above is still set, so a row has to pass both the kind test and
    // the search.
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) {
        return r.kindRawValue() != QLatin1String("income") && r.note().contains(QStringLiteral("КОЛЛЕГАМИ"));
    }));

    model.setKindFilter(QString());
    model.setSearchText(QStringLiteral("кАфЕ"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.categoryName() == QStringLiteral("Кафе"); }));

    // Used exactly as typed: a trailing space must be found too.
    model.setSearchText(QStringLiteral("кафе "));
    EXPECT_EQ(ids(model), QStringList());
}

// Kind filter and search together over a few operations: what each pair lists, newest first.
struct FilterCase {
    const char* name;
    // Empty for no kind filter; "expense" stands for every kind but "income".
    const char* kind;
    const char16_t* search;
    // Categories of the expected rows in list order, newest first. Each operation in the test has
    // a category of its own, so the category is enough to identify it.
    std::vector<const char16_t*> categories;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// case would be printed as raw bytes.
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.name; }

class TransactionListFilterTest : public TransactionListModelTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(TransactionListFilterTest, ListsWhatBothTestsKeep)
{
    const Instant now = Clock::now();
    // The kind passed to addTransaction() is only a placeholder: the raw text set afterwards
    // decides, which is how "refund" gets in. Each amount is 10, so a search for "10" would find
    // all six rows if amounts were searched.
    const auto add = [&](int minutesAgo, const char* kind, const char16_t* category, const char16_t* note) {
        auto record = addTransaction(10, now - std::chrono::minutes(minutesAgo), TransactionKind::expense, QString::fromUtf16(category));
        record->setKindRawValue(QString::fromLatin1(kind));
        record->setNote(QString::fromUtf16(note));
    };
    // The larger the first argument, the older the operation, so the list order is the order of
    // these calls. The word март occurs in an income note in capitals and in a refund note in
    // small letters, which lets one search word test both sides of the kind filter.
    add(1, "income", u"Зарплата", u"Аванс за МАРТ");
    add(2, "expense", u"Кафе", u"");
    add(3, "refund", u"Возврат", u"март");
    add(4, "income", u"Подарок", u"от бабушки");
    add(5, "expense", u"Café", u"");
    add(6, "expense", u"Такси", u"домой ");
    finishEventLoopTurn();
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    model.setKindFilter(QString::fromLatin1(GetParam().kind));
    model.setSearchText(QString::fromUtf16(GetParam().search));

    // Called for its side effect: it reads in the remaining windows, so the loop below sees the
    // whole list.
    ids(model);
    QStringList shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown << model.data(model.index(row), TransactionListModel::CategoryNameRole).toString();
    QStringList expected;
    for (const char16_t* category : GetParam().categories)
        expected << QString::fromUtf16(category);
    EXPECT_EQ(shown, expected);
}

// For example, "income" with мАрТ first leaves Зарплата and Подарок, and only the note of Зарплата
// contains the word; the refund with the same word falls to the kind filter. The Latin "cafe"
// finds neither Café, whose accent counts, nor the Cyrillic Кафе. The case names become part of
// the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransactionListFilterTest,
    ::testing::Values(FilterCase{"all", "", u"", {u"Зарплата", u"Кафе", u"Возврат", u"Подарок", u"Café", u"Такси"}},
                      FilterCase{"incomeWithTextInAnyCase", "income", u"мАрТ", {u"Зарплата"}},
                      FilterCase{"incomeByCategory", "income", u"ПОД", {u"Подарок"}},
                      FilterCase{"unknownKindIsExpense", "expense", u"март", {u"Возврат"}},
                      FilterCase{"expensesOnly", "expense", u"", {u"Кафе", u"Возврат", u"Café", u"Такси"}},
                      FilterCase{"diacriticsCount", "", u"cafe", {}},
                      FilterCase{"accentedFindsAccented", "", u"CAFÉ", {u"Café"}},
                      FilterCase{"trailingSpaceMatchesOnlyASpace", "", u"домой ", {u"Такси"}},
                      FilterCase{"trailingSpaceNotInText", "", u"кафе ", {}},
                      FilterCase{"amountsAreNotSearched", "", u"10", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransactionListModelTest, ASearchListGrowsAWindowAtATimeAsItIsScrolled)
{
    fill(537);
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    // Of the 537 operations 179 have an i divisible by 3 and are Кафе, which leaves 358 matches.
    // The checks below rely on that being at least two windows.
    model.setSearchText(QStringLiteral("продукты"));

    EXPECT_EQ(model.rowCount(), TransactionListModel::windowSize);
    EXPECT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 2 * TransactionListModel::windowSize);
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.categoryName() == QStringLiteral("Продукты"); }));
    EXPECT_FALSE(model.canFetchMore({}));
    EXPECT_LE(model.heldRowCount(), TransactionListModel::keptWindows * TransactionListModel::windowSize);
}

TEST_F(TransactionListModelTest, DeletingJournalsTheOperationBeforeItsRowGoesAndTheNextSyncSendsIt)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    // The address is stored before account() makes the client that will sync with this server.
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& client = account(true, 2);
    environment.setAccount(&client);
    fill(120);
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);
    model.setSearchText(QStringLiteral("Обед"));
    const QStringList before = ids(model);
    // Every fourth of the 120 operations has the note, so the search lists 30 rows and row 7 lies
    // inside them.
    const int row = 7;
    const QString deletedID = before[row];
    // Fetched before the deletion and kept, because its wireID() is compared with the journal and
    // the pushed change after the row is gone.
    auto record = context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", QUuid(deletedID))}}).front();
    std::vector<SyncDeletionRecord> journalWhenRemoved;
    // Copies the journal at the moment the row is about to go. An entry found here proves that the
    // deletion was journalled first, so the operation can't vanish from the list with nothing
    // recorded for the server.
    QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, [&] { journalWhenRemoved = client.deletionJournal().entries(); });
    // Counts resets, which would make a view lose its scroll position. The deletion must show as a
    // removed row, both at once and after the turn in which the store reports the same change.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(model.remove(row));

    ASSERT_EQ(journalWhenRemoved.size(), 1u);
    EXPECT_EQ(journalWhenRemoved[0].entity, QStringLiteral("transaction"));
    EXPECT_EQ(journalWhenRemoved[0].recordID, record->wireID());
    QStringList expected = before;
    expected.removeAt(row);
    EXPECT_EQ(ids(model), expected);
    finishEventLoopTurn();
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(ids(model), expected);
    EXPECT_EQ(context().count<FinanceTransaction>(), 119);
    // Still one entry after the turn: the store's own report of the removal must not journal it a
    // second time.
    EXPECT_EQ(client.deletionJournal().entries().size(), 1u);

    runTask(client.sync(&context()));

    bool sent = false;
    // The deletion may be in any of the pushes, so they are all searched for an entry with this
    // entity and ID that is marked deleted.
    for (const SyncRequest& push : server.pushes())
        for (const SyncChange& change : push.changes)
            sent = sent || (change.entity == QLatin1String("transaction") && change.id == record->wireID() && change.deleted);
    EXPECT_TRUE(sent);
    EXPECT_TRUE(client.deletionJournal().entries().empty());
    // Done while the fake server still exists, so that no cached connection to it is left for
    // later tests.
    HttpClient::clearConnectionCache();
}

// A pulled operation can carry a time ahead of this clock (another device's clock runs fast): its
// deletion here is still the later write, or the server would keep the operation.
TEST_F(TransactionListModelTest, ADeletionOfAnOperationStampedAheadOfThisClockIsStampedAfterIt)
{
    ServerAccountStore& client = account(true, 2);
    environment.setAccount(&client);
    fill(3);
    TransactionListModel model;
    model.setEnvironment(&environment);
    auto record = context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", QUuid(ids(model)[0]))}}).front();
    const Instant ahead = Clock::now() + std::chrono::minutes(10);
    // With the stamp ten minutes ahead, the journal must hold that stamp plus one millisecond.
    // Taking the current time would make the deletion look ten minutes older than the operation it
    // deletes.
    record->setSyncUpdatedAt(ahead);

    ASSERT_TRUE(model.remove(0));

    ASSERT_EQ(client.deletionJournal().entries().size(), 1u);
    EXPECT_EQ(client.deletionJournal().entries()[0].updatedAt, ahead + std::chrono::milliseconds(1));
}

TEST_F(TransactionListModelTest, WithoutASyncClientNothingIsDeleted)
{
    fill(3);
    TransactionListModel model;
    model.setEnvironment(&environment);

    EXPECT_FALSE(model.remove(0));
    // Row 5 doesn't exist among three rows; the answer is a plain false here as well.
    EXPECT_FALSE(model.remove(5));

    finishEventLoopTurn();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(context().count<FinanceTransaction>(), 3);
}

TEST_F(TransactionListModelTest, FollowsTheStoreInTheTurnItChanges)
{
    fill(120);
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);
    // Reading the last row makes the model load the far end of the list, so the insertion at the
    // top arrives while it has rows from elsewhere in hand.
    model.data(model.index(119), TransactionListModel::RecordIDRole);

    // Dated an hour ahead, so it is newer than everything from fill() and must become row 0.
    auto newest = addTransaction(99, Clock::now() + std::chrono::hours(1), TransactionKind::income, QStringLiteral("Зарплата"));
    finishEventLoopTurn();

    EXPECT_EQ(model.rowCount(), 121);
    EXPECT_EQ(model.data(model.index(0), TransactionListModel::CategoryNameRole).toString(), QStringLiteral("Зарплата"));
    EXPECT_TRUE(model.data(model.index(0), TransactionListModel::IsIncomeRole).toBool());

    context().remove(newest);
    finishEventLoopTurn();
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction&) { return true; }));

    // No event loop turn follows: losing the store has to empty the list at once.
    environment.setStore(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace

namespace {

// While saving fails the list shows what the store will hold once it works: new operations,
// deletions and a renamed category, filtered and searched as usual.
TEST_F(TransactionListModelTest, WhileSavingFailsTheListShowsEveryChangeAndAfterwardsTheStoredRows)
{
    // The account is needed for the model.remove() further down.
    environment.setAccount(&account());
    fill(120);
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);
    SqliteDatabase& db = store->container()->database();
    // Caps the database at its present number of pages. SQLite then refuses to grow the file, so a
    // save that needs more room fails while reading still works.
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(db.prepare("PRAGMA page_count").scalar());
    db.exec(cap.c_str());

    // Forty notes of 300 characters need new pages, which the cap denies. The dates lie 3000
    // minutes apart and reach back 117000 minutes, so the unsaved rows have to be merged in among
    // the stored ones instead of standing together at the top.
    for (int i = 0; i < 40; ++i) {
        auto added = addTransaction(1000 + i, Clock::now() - std::chrono::minutes(i * 3000), TransactionKind::expense, QStringLiteral("Такси"));
        added->setNote(QString(300, QLatin1Char('x')));
    }
    // Renames the 40 operations of the 120 whose i is divisible by 3. The counts of 40 and 0 below
    // show that stored rows are listed with their unsaved new category.
    context().updateAll<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Кафе"))},
                                            {{"categoryName", sqlValue(QStringLiteral("Ресторан"))}});
    context().remove(context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("categoryName", QStringLiteral("Продукты"))}, {}, 1})[0]);
    finishEventLoopTurn();
    ASSERT_TRUE(context().saveFailure().has_value());

    const auto all = [](const FinanceTransaction&) { return true; };
    // 120 stored operations plus 40 new ones, less the one removed. expectedIDs() reads through
    // the same context, so it sees the unsaved changes as well.
    EXPECT_EQ(model.rowCount(), 159);
    EXPECT_EQ(ids(model), expectedIDs(all));
    const auto categories = [&] {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row), TransactionListModel::CategoryNameRole).toString();
        return names;
    };
    EXPECT_EQ(categories().count(QStringLiteral("Ресторан")), 40);
    EXPECT_EQ(categories().count(QStringLiteral("Кафе")), 0);
    model.setSearchText(QStringLiteral("такси"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& t) { return t.categoryName() == QStringLiteral("Такси"); }));
    model.setSearchText(QString());
    model.setKindFilter(QStringLiteral("income"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& t) { return t.kind() == TransactionKind::income; }));
    model.setKindFilter(QString());
    ASSERT_TRUE(model.remove(0));
    finishEventLoopTurn();
    EXPECT_EQ(ids(model), expectedIDs(all));

    db.exec("PRAGMA max_page_count = 1073741823");
    // Waits up to five seconds in steps of 50 ms. qWait() keeps the event loop running, which lets
    // the context save again now that the file may grow.
    for (int wait = 0; wait < 100 && context().problem(); ++wait)
        QTest::qWait(50);
    ASSERT_FALSE(context().problem().has_value());
    // The 159 rows from before, less the one deleted through the model while saving failed.
    EXPECT_EQ(model.rowCount(), 158);
    EXPECT_EQ(ids(model), expectedIDs(all));
}

} // namespace
