/*
 * Exercises the object store over SQLite: fetching, change tracking, saving at the end of an event
 * loop turn, live queries, bulk updates and the handling of damaged files. Plain behaviour is
 * tested on a store in memory; whatever concerns the disk uses a named file, and a second
 * container opened on the same name shows what was really written. Saves are made to fail by
 * capping the page count, lowering a length limit or refusing a commit, and then allowed again to
 * see that no change was lost. Damage is made by overwriting pages, and a crash by killing a child
 * process. Edits reach queries and the disk only when the turn ends or save() is called, so the
 * order of these calls matters in each test.
 */
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/SyncRecord.h"
#include "Platform/DeviceLocale.h"
#include "Platform/RecordStore/LiveQuery.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Platform/Sqlite.h"
#include "Shared/TalliskModelContainer.h"
#include "tests/support/KilledChild.h"
#include "tests/support/StoreFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

namespace {

// Sets the three values the tests sort and filter by; other properties keep their defaults. The
// amount often doubles as a label that tells records apart.
std::shared_ptr<FinanceTransaction> transaction(double amount, Instant date, Instant updatedAt)
{
    auto t = std::make_shared<FinanceTransaction>();
    t->setAmount(amount);
    t->setDate(date);
    t->setSyncUpdatedAt(updatedAt);
    return t;
}

// Calling this twice with one name gives two containers over the same file, each with its own
// context and objects. What the second one reads was therefore written by the first.
std::shared_ptr<RecordContainer> openFile(const QString& name)
{
    return RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stamps a database the way the store marks its own files.
void markAsStore(SqliteDatabase& db)
{
    // Both marks are needed for a file that already holds tables to be taken as a store; the test
    // of refused files uses another id and a higher version.
    db.exec("PRAGMA application_id = 1415665505");
    db.exec("PRAGMA user_version = 1");
}

// A closed store with `count` operations.
void fillStore(const QString& name, int count)
{
    // The container goes out of scope at the end of the function, which closes the file in the
    // orderly way that the checks at the next open look for.
    auto container = openFile(name);
    for (int i = 0; i < count; ++i) {
        auto t = transaction(i, Instants::fromSeconds(i), Clock::now());
        t->setNote(QStringLiteral("operation %1").arg(i));
        container->mainContext().insert(t);
    }
    container->mainContext().save();
}

// Overwrites every page but the first (the schema) of a closed or open store file.
void damagePages(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    // Makes sure there are pages with rows to overwrite; a file of only a few pages would leave
    // the damage without effect.
    ASSERT_GT(file.size(), 4 * pageSize);
    // Bytes 0 to 4095 keep the header and the schema, so the file still looks like a store and the
    // damage is met only when rows are read.
    file.seek(pageSize);
    file.write(QByteArray(int(file.size() - pageSize), '\xff'));
}

class RecordStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Files of an earlier test would be opened again under the same name, so the folder is
        // emptied before each test.
        QDir(RecordContainer::directory()).removeRecursively();
        store = makeMemoryStore();
    }
    RecordContext& context() { return store->mainContext(); }
    std::shared_ptr<RecordContainer> store;
};

// The note is changed after the first fetch and without a save, so the second fetch can find the
// record only if it takes pending edits into account. Comparing pointers shows that no second copy
// was made.
TEST_F(RecordStoreTest, FetchesReturnTheSameObjectForOneRecordAndSeeUnsavedEdits)
{
    auto t = transaction(5, Instants::fromSeconds(10), Instants::fromSeconds(10));
    context().insert(t);

    auto first = context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", t->id())}, {}, 1});
    t->setNote(QStringLiteral("edited"));
    auto byNote = context().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("note", QStringLiteral("edited"))}});

    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(byNote.size(), 1u);
    EXPECT_EQ(first[0].get(), t.get());
    EXPECT_EQ(byNote[0].get(), t.get());
}

TEST_F(RecordStoreTest, ARecordNobodyHoldsIsLetGoOnceSavedAndReadAfreshWithItsEdits)
{
    auto kept = transaction(1, Instants::fromSeconds(1), Instants::fromSeconds(1));
    context().insert(kept);
    // Watches the record without keeping it alive. Until the save the context must hold it, as
    // there is no row to read it from yet.
    std::weak_ptr<FinanceTransaction> released;
    {
        auto t = transaction(2, Instants::fromSeconds(2), Instants::fromSeconds(2));
        context().insert(t);
        released = t;
    }
    context().save();
    // Gives the context a turn of the event loop to drop what it no longer needs, before the
    // result is noted.
    QCoreApplication::processEvents();
    const bool letGo = released.expired();
    // Sorting by amount fixes the positions: the record still held comes first and the released
    // one second.
    const FetchDescriptor<FinanceTransaction> byAmount{{}, {{"amount", true}}};
    {
        auto second = context().fetch(byAmount).at(1);
        // The edited object goes out of scope unsaved. The context has to keep it now, or the next
        // fetch would read the old row and the edit would be gone.
        second->setNote(QStringLiteral("edited, not saved"));
    }
    auto all = context().fetch(byAmount);
    auto again = context().fetch(byAmount);

    EXPECT_TRUE(letGo);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].get(), kept.get());
    EXPECT_EQ(all[1]->amount(), 2);
    EXPECT_EQ(all[1]->note(), QStringLiteral("edited, not saved"));
    EXPECT_EQ(again[1].get(), all[1].get());
}

TEST_F(RecordStoreTest, DeletedRecordsLeaveFetchesAtOnce)
{
    auto kept = transaction(1, Instants::fromSeconds(1), Instants::fromSeconds(1));
    auto gone = transaction(2, Instants::fromSeconds(2), Instants::fromSeconds(2));
    context().insert(kept);
    context().insert(gone);
    context().save();

    // No save follows, so the row is still in the database; the fetch and the count must both
    // leave it out.
    context().remove(gone);
    auto all = context().fetch(FetchDescriptor<FinanceTransaction>{});

    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].get(), kept.get());
    EXPECT_TRUE(gone->isDeleted());
    EXPECT_EQ(context().count<FinanceTransaction>(), 1);
}

// 7919 and 50 have no common factor, so the 250 records spread over all 50 seconds from 1000 to
// 1049, five on each: i = 1 falls on 1019 and i = 2 on 1038. Both bounds of the window are
// inclusive, and ties are frequent, so pages by offset only fit together if equal times come in
// the same order for each fetch.
TEST_F(RecordStoreTest, ChangeWindowPagesInTimeOrderWithoutOverlap)
{
    // Equal times as well as out-of-order inserts: pages must still partition the window.
    for (int i = 0; i < 250; ++i)
        context().insert(transaction(i, Instants::fromSeconds(0), Instants::fromSeconds(1000 + (i * 7919) % 50)));
    context().insert(transaction(-1, Instants::fromSeconds(0), Instants::fromSeconds(999)));  // before the window
    context().insert(transaction(-2, Instants::fromSeconds(0), Instants::fromSeconds(1050))); // after it

    std::vector<std::shared_ptr<FinanceTransaction>> seen;
    // The pages hold 100, 100 and 50 records; the first one that is not full ends the loop.
    for (int offset = 0;; offset += 100) {
        FetchDescriptor<FinanceTransaction> page{{Condition::atLeast("syncUpdatedAt", Instants::fromSeconds(1000)),
                                                  Condition::atMost("syncUpdatedAt", Instants::fromSeconds(1049))},
                                                 {{"syncUpdatedAt", true}},
                                                 100,
                                                 offset};
        auto records = context().fetch(page);
        seen.insert(seen.end(), records.begin(), records.end());
        if (records.size() < 100)
            break;
    }

    ASSERT_EQ(seen.size(), 250u);
    // One record is one object, so counting distinct pointers counts records; a record on two
    // pages would make this smaller than 250.
    std::set<FinanceTransaction*> distinct;
    for (size_t i = 0; i < seen.size(); ++i) {
        distinct.insert(seen[i].get());
        if (i > 0) {
            EXPECT_LE(seen[i - 1]->syncUpdatedAt(), seen[i]->syncUpdatedAt());
        }
    }
    EXPECT_EQ(distinct.size(), 250u);
}

TEST_F(RecordStoreTest, KeysetPagesSkipNothingWhenEarlierRecordsLeaveTheWindow)
{
    // Holds the records for the whole test, so that their addresses stay distinct and can stand
    // for them in `seen`.
    std::vector<std::shared_ptr<FinanceTransaction>> inserted;
    for (int i = 0; i < 250; ++i) {
        // Only three different times for 250 records, so page borders fall among records of equal
        // time and the id has to decide.
        inserted.push_back(transaction(i, Instants::fromSeconds(0), Instants::fromSeconds(1000 + i % 3)));
        context().insert(inserted.back());
    }
    const auto window = [](std::vector<Condition> extra) {
        std::vector<Condition> predicate{Condition::atLeast("syncUpdatedAt", Instants::fromSeconds(1000)),
                                         Condition::atMost("syncUpdatedAt", Instants::fromSeconds(1100))};
        predicate.insert(predicate.end(), extra.begin(), extra.end());
        // The id as second key gives each record a place of its own, which the condition for the
        // next page relies on.
        return FetchDescriptor<FinanceTransaction>{predicate, {{"syncUpdatedAt", true}, {"id", true}}, 100};
    };

    std::set<FinanceTransaction*> seen;
    std::vector<Condition> after;
    for (int page = 0;; ++page) {
        auto records = context().fetch(window(after));
        // A failed insertion means the record was on an earlier page.
        for (const auto& r : records)
            EXPECT_TRUE(seen.insert(r.get()).second);
        if (records.size() < 100)
            break;
        // The next page starts after the time and id of the last record read, not at a count.
        // Taken before the edits below, so it keeps the values the record had on this page.
        after = {Condition::rowAfter({"syncUpdatedAt", "id"}, {sqlValue(records.back()->syncUpdatedAt()), sqlValue(records.back()->id())})};
        // Between pages the user edits and deletes records that were already read.
        records[0]->setSyncUpdatedAt(Instants::fromSeconds(5000));
        // Two records have now left the window. A page starting at offset 100 would begin two
        // places too far and miss two unread records, while a page starting after a known row does
        // not shift.
        context().remove(records[1]);
    }

    EXPECT_EQ(seen.size(), 250u);
}

// The same question is asked twice: once when the pending changes can be written for SQLite to
// answer, and once when they cannot and have to be laid over the stored rows. Both ways must give
// the same kind of answer.
TEST_F(RecordStoreTest, AListOfKeysFindsStoredAndUnsavedRecordsAlikeEvenWhileSavingFails)
{
    auto container = openFile(QStringLiteral("by-keys"));
    RecordContext& ctx = container->mainContext();
    std::vector<std::shared_ptr<FinanceTransaction>> stored;
    for (int i = 0; i < 4; ++i) {
        stored.push_back(transaction(i, Instants::fromSeconds(i), Clock::now()));
        ctx.insert(stored.back());
    }
    ctx.save();
    ctx.remove(stored[3]);
    auto unsaved = transaction(9, Instants::fromSeconds(9), Clock::now());
    unsaved->setNote(QString(4000, QLatin1Char('x')));
    ctx.insert(unsaved);
    const auto amountsOf = [&] {
        // Holds a deleted record, an unsaved one, an id nobody has and one id twice. Only existing
        // records may come back, and the repeated id gives its record once.
        std::vector<SqlValue> ids{sqlValue(stored[0]->id()), sqlValue(stored[2]->id()), sqlValue(stored[3]->id()),
                                  sqlValue(unsaved->id()), sqlValue(QUuid::createUuid()), sqlValue(stored[2]->id())};
        std::vector<double> amounts;
        for (const auto& t : ctx.fetch(FetchDescriptor<FinanceTransaction>{{Condition::oneOf("id", ids)}, {{"amount", true}}}))
            amounts.push_back(t->amount());
        return amounts;
    };

    EXPECT_EQ(amountsOf(), (std::vector<double>{0, 2, 9})) << "read by SQLite";
    ctx.save();
    ctx.remove(unsaved);
    // The record is replaced by a new one whose note of 40000 characters needs about ten pages of
    // 4096 bytes, more than the capped file can give it.
    ctx.insert(unsaved = transaction(8, Instants::fromSeconds(8), Clock::now()));
    unsaved->setNote(QString(40000, QLatin1Char('y')));
    // Sets the limit to the pages the file has now, so a transaction that needs another page fails
    // with a full disk.
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(container->database().prepare("PRAGMA page_count").scalar());
    container->database().exec(cap.c_str());
    EXPECT_EQ(amountsOf(), (std::vector<double>{0, 2, 8})) << "laid over the store while the change cannot be written";
    EXPECT_EQ(unsaved->storeRowId(), 0) << "the change is still unwritten";
}

// A comparison by character code would put the capital Я before а, and one digit by digit would
// put 10 before 2. The localized order does neither and also disregards the case of "Card". The
// sort order comes first, so both names with 0 precede those with 1.
TEST_F(RecordStoreTest, AccountsSortByOrderThenNameInLocalizedOrder)
{
    DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
    const std::vector<std::pair<int, QString>> accounts{
        {1, QStringLiteral("card 10")}, {1, QStringLiteral("Card 2")}, {0, QStringLiteral("Яндекс")}, {0, QStringLiteral("альфа")}};
    for (const auto& [order, name] : accounts) {
        auto a = std::make_shared<FinanceAccount>(name, Clock::now());
        a->setName(name);
        a->setSortOrder(order);
        context().insert(a);
    }

    auto sorted = context().fetch(FetchDescriptor<FinanceAccount>{{}, {{"sortOrder", true}, {"name", true, true}}});

    QStringList names;
    for (const auto& a : sorted)
        names << a->name();
    EXPECT_EQ(names, (QStringList{QStringLiteral("альфа"), QStringLiteral("Яндекс"), QStringLiteral("Card 2"), QStringLiteral("card 10")}));
    // The locale belongs to the process and this fixture does not reset it, so the test does.
    DeviceLocale::setForTesting(std::nullopt);
}

// The second record has the same record id under another entity name, so dropping either condition
// from the search would be noticed.
TEST_F(RecordStoreTest, SettingRecordsAreFoundByEntityAndRecordId)
{
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"), QByteArray(R"({"value":"USD"})"), Clock::now()));
    context().insert(std::make_shared<SyncRecord>(QStringLiteral("goal"), QStringLiteral("baseCurrency"), QByteArray("{}"), Clock::now()));

    auto found = context().fetch(FetchDescriptor<SyncRecord>{
        {Condition::equal("entityName", QStringLiteral("setting")), Condition::equal("recordID", QStringLiteral("baseCurrency"))}});

    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->stringValue(), QStringLiteral("USD"));
}

TEST_F(RecordStoreTest, LiveQueryRefetchesOnceAfterSeveralEditsInOneTurn)
{
    LiveQuery<FinanceTransaction> query(context(), FetchDescriptor<FinanceTransaction>{{}, {{"date", false}}});
    QSignalSpy spy(&query, &LiveQueryBase::changed);

    context().insert(transaction(1, Instants::fromSeconds(1), Clock::now()));
    context().insert(transaction(2, Instants::fromSeconds(3), Clock::now()));
    auto middle = transaction(3, Instants::fromSeconds(2), Clock::now());
    context().insert(middle);
    middle->setAmount(33);
    // The query still shows the state before the edits; it catches up when the turn ends, once for
    // all four changes.
    EXPECT_TRUE(query.results().empty());
    finishEventLoopTurn();

    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(query.results().size(), 3u);
    // Newest first: the dates 3, 2 and 1 belong to the amounts 2, 33 and 1. The 33 shows that an
    // edit made after the insert is in the same refresh.
    EXPECT_EQ(query.results()[0]->amount(), 2);
    EXPECT_EQ(query.results()[1]->amount(), 33);
}

// Compares a query that is updated step by step with a fetch from scratch after each turn. The
// comparison goes position by position, so records of equal date must also come in the same order.
TEST_F(RecordStoreTest, LiveQueryFollowsChangesExactlyAsAFreshFetchWould)
{
    const FetchDescriptor<FinanceTransaction> newestFirst{{}, {{"date", false}}};
    LiveQuery<FinanceTransaction> query(context(), newestFirst);
    // A fixed seed makes the same changes on each run, so a failure at some turn can be repeated.
    std::mt19937 random(7);
    std::vector<std::shared_ptr<FinanceTransaction>> live;
    for (int turn = 0; turn < 60; ++turn) {
        // Mostly a few changes a turn, now and then more than the in-place limit, with repeated dates.
        const int changes = turn % 15 == 14 ? 100 : 1 + int(random() % 5);
        for (int i = 0; i < changes; ++i) {
            // Of ten values, 0 to 4 insert, 5 to 7 move a record to another date and 8 and 9
            // delete. With nothing left to change, a record is inserted whatever the roll.
            const unsigned roll = random() % 10;
            if (roll < 5 || live.empty()) {
                live.push_back(transaction(i, Instants::fromSeconds(random() % 40), Clock::now()));
                context().insert(live.back());
                // Inserted and removed within one turn: the query must not show this record at
                // all.
                if (roll == 0) {
                    context().remove(live.back());
                    live.pop_back();
                }
            } else if (roll < 8) {
                live[random() % live.size()]->setDate(Instants::fromSeconds(random() % 40));
            } else {
                const size_t victim = random() % live.size();
                context().remove(live[victim]);
                live.erase(live.begin() + qsizetype(victim));
            }
        }
        finishEventLoopTurn();

        const auto fresh = context().fetch(newestFirst);
        ASSERT_EQ(query.results().size(), fresh.size()) << "turn " << turn;
        for (size_t i = 0; i < fresh.size(); ++i)
            ASSERT_EQ(query.results()[i].get(), fresh[i].get()) << "turn " << turn << ", position " << i;
    }
}

TEST_F(RecordStoreTest, LiveQueryIgnoresChangesOfOtherTypes)
{
    LiveQuery<FinanceTransaction> query(context(), FetchDescriptor<FinanceTransaction>{});
    QSignalSpy spy(&query, &LiveQueryBase::changed);

    context().insert(std::make_shared<FinanceAccount>(QStringLiteral("a"), Clock::now()));
    finishEventLoopTurn();

    EXPECT_EQ(spy.count(), 0);
}

// save() is not called here; the second container finds the record only because the end of the
// turn wrote it.
TEST_F(RecordStoreTest, ChangesAreSavedAutomaticallyAtTheEndOfTheTurn)
{
    auto container = openFile(QStringLiteral("autosave"));
    auto t = transaction(42, Instants::fromSeconds(5), Clock::now());
    container->mainContext().insert(t);
    finishEventLoopTurn();

    auto other = openFile(QStringLiteral("autosave"));
    auto loaded = other->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});

    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->id(), t->id());
    EXPECT_EQ(loaded[0]->amount(), 42);
    EXPECT_FALSE(container->mainContext().hasChanges());
}

// Checks that a failed save drops nothing, neither new records nor an edit to one already stored,
// and that a later save writes them all.
TEST_F(RecordStoreTest, AFailedSaveKeepsEveryChangeForTheNextOne)
{
    auto container = openFile(QStringLiteral("full"));
    RecordContext& ctx = container->mainContext();
    auto saved = transaction(1, Instants::fromSeconds(1), Clock::now());
    ctx.insert(saved);
    ctx.save();
    // Hold the file at its current size: the next transaction cannot grow it.
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(container->database().prepare("PRAGMA page_count").scalar());
    container->database().exec(cap.c_str());

    std::vector<std::shared_ptr<FinanceTransaction>> added;
    // 200 notes of 200 characters make at least 40000 bytes, which cannot fit into the free space
    // of the capped file.
    for (int i = 0; i < 200; ++i) {
        added.push_back(transaction(i, Instants::fromSeconds(i), Clock::now()));
        added.back()->setNote(QString(200, QLatin1Char('x')));
        ctx.insert(added.back());
    }
    saved->setAmount(2);
    EXPECT_THROW(ctx.save(), StoreError);
    EXPECT_TRUE(ctx.hasChanges());

    // Lifts the limit, as if room had been made on the disk. The same pending changes then go
    // through: 200 new records and the old one make 201.
    container->database().exec("PRAGMA max_page_count = 1073741823");
    ctx.save();

    auto reopened = openFile(QStringLiteral("full"));
    EXPECT_EQ(reopened->mainContext().count<FinanceTransaction>(), 201);
    auto first = reopened->mainContext().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", saved->id())}});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->amount(), 2);
}

// Every statement of the save ran, then the commit itself fails (a disk full at the last moment).
TEST_F(RecordStoreTest, ASaveWhoseCommitFailsRollsBackAndKeepsEveryChangePendingAndVisible)
{
    // The setup leaves one change of each kind pending: an insert, an edit and a deletion.
    auto container = openFile(QStringLiteral("commit"));
    RecordContext& ctx = container->mainContext();
    auto kept = transaction(1, Instants::fromSeconds(1), Clock::now());
    auto gone = transaction(2, Instants::fromSeconds(2), Clock::now());
    ctx.insert(kept);
    ctx.insert(gone);
    ctx.save();

    auto added = transaction(3, Instants::fromSeconds(3), Clock::now());
    ctx.insert(added);
    kept->setAmount(10);
    ctx.remove(gone);
    int commits = 0;
    // SQLite turns a commit into a rollback when this hook returns anything but 0. It does so on
    // the first call only, so the second save goes through.
    sqlite3_commit_hook(container->database().handle(), [](void* count) { return ++*static_cast<int*>(count) == 1 ? 1 : 0; }, &commits);
    EXPECT_THROW(ctx.save(), StoreError);
    EXPECT_EQ(commits, 1) << "the failure was not at the commit";
    EXPECT_TRUE(ctx.hasChanges());
    // Still what the user sees.
    EXPECT_EQ(ctx.count<FinanceTransaction>(), 2);
    EXPECT_EQ(kept->amount(), 10);
    {
        // A second container also counts two records here, but they are the old pair. The amount
        // of 1 shows that the edit was rolled back with the rest.
        auto other = openFile(QStringLiteral("commit"));
        EXPECT_EQ(other->mainContext().count<FinanceTransaction>(), 2);
        auto stored = other->mainContext().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", kept->id())}});
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0]->amount(), 1) << "a failed commit left part of the save behind";
    }

    ctx.save();
    // The hook points to a local counter, so it is taken off before that counter goes out of
    // scope.
    sqlite3_commit_hook(container->database().handle(), nullptr, nullptr);
    auto reopened = openFile(QStringLiteral("commit"));
    RecordContext& after = reopened->mainContext();
    EXPECT_EQ(after.count<FinanceTransaction>(), 2);
    EXPECT_EQ(after.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", gone->id())}}).size(), 0u);
    EXPECT_EQ(after.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", added->id())}}).size(), 1u);
    auto stored = after.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", kept->id())}});
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->amount(), 10);
}

// SQLite refuses to bind a text over its length limit. Ignoring that would leave the parameter
// NULL, so a search would ask something else and a save would lose the note; both calls have to
// throw instead.
TEST_F(RecordStoreTest, AValueThatCannotBeBoundFailsTheCallInsteadOfStoringNull)
{
    auto container = openFile(QStringLiteral("toobig"));
    RecordContext& ctx = container->mainContext();
    sqlite3_limit(container->database().handle(), SQLITE_LIMIT_LENGTH, 1000);
    const QString longNote(2000, QLatin1Char('n'));

    EXPECT_THROW(ctx.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("note", longNote)}}), StoreError);
    auto t = transaction(3, Instants::fromSeconds(1), Clock::now());
    t->setNote(longNote);
    ctx.insert(t);
    EXPECT_THROW(ctx.save(), StoreError);
    EXPECT_TRUE(ctx.hasChanges());

    // With the limit raised again the pending record is saved as it was, with its full note.
    sqlite3_limit(container->database().handle(), SQLITE_LIMIT_LENGTH, 1000000000);
    ctx.save();
    auto loaded = openFile(QStringLiteral("toobig"))->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->note(), longNote);
}

// Follows a full disk from the first failed save to the recovery. Meanwhile both queries and the
// count must include what could not be written, and the recovery must come without a call to
// save().
TEST_F(RecordStoreTest, WhileSavingFailsChangesStayVisibleAndTheFirstGoodSaveTellsEveryQuery)
{
    auto container = openFile(QStringLiteral("failing"));
    RecordContext& ctx = container->mainContext();
    for (int i = 0; i < 3; ++i)
        ctx.insert(transaction(i, Instants::fromSeconds(i), Clock::now()));
    ctx.save();
    LiveQuery<FinanceTransaction> newestFirst(ctx, FetchDescriptor<FinanceTransaction>{{}, {{"date", false}}});
    // Has a lower bound and a limit, so the unsaved records must be filtered, sorted and cut like
    // stored ones. None of the first three records reaches 100.
    LiveQuery<FinanceTransaction> bigOnes(ctx, FetchDescriptor<FinanceTransaction>{{Condition::atLeast("amount", 100.0)}, {{"amount", true}}, 5});
    QSignalSpy problems(&ctx, &RecordContext::problemChanged);
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(container->database().prepare("PRAGMA page_count").scalar());
    container->database().exec(cap.c_str());

    for (int i = 0; i < 50; ++i) {
        auto t = transaction(100 + i, Instants::fromSeconds(100 + i), Clock::now());
        t->setNote(QString(300, QLatin1Char('x')));
        ctx.insert(t);
    }
    // The end of the turn tries to save and fails. This raises no exception here; the failure
    // shows up as the context's problem.
    finishEventLoopTurn();

    ASSERT_TRUE(ctx.problem().has_value());
    EXPECT_EQ(ctx.problem()->reason(), StoreError::Reason::diskFull);
    EXPECT_EQ(problems.count(), 1);
    // 3 stored and 50 unsaved records. The latest date is 149 with the amount 149, and the
    // smallest amounts from 100 up start with 100.
    EXPECT_EQ(newestFirst.results().size(), 53u);
    EXPECT_EQ(newestFirst.results().front()->amount(), 149);
    ASSERT_EQ(bigOnes.results().size(), 5u);
    EXPECT_EQ(bigOnes.results().front()->amount(), 100);
    EXPECT_EQ(ctx.count<FinanceTransaction>(), 53);
    ctx.remove(newestFirst.results().front());
    finishEventLoopTurn();
    EXPECT_EQ(newestFirst.results().size(), 52u);
    // The save failed again for the same reason, which is not announced a second time.
    EXPECT_EQ(problems.count(), 1);

    container->database().exec("PRAGMA max_page_count = 1073741823");
    QSignalSpy refreshed(&newestFirst, &LiveQueryBase::changed);
    // Waits up to five seconds for the context to try again by itself; the second signal is the
    // one that tells the problem is over.
    for (int wait = 0; wait < 100 && ctx.problem(); ++wait)
        QTest::qWait(50);

    EXPECT_FALSE(ctx.problem().has_value());
    EXPECT_EQ(problems.count(), 2);
    EXPECT_GE(refreshed.count(), 1);
    EXPECT_EQ(newestFirst.results().size(), 52u);
    EXPECT_EQ(openFile(QStringLiteral("failing"))->mainContext().count<FinanceTransaction>(), 52);
}

TEST_F(RecordStoreTest, DamageFoundAfterOpeningStopsWritesAndIsReported)
{
    fillStore(QStringLiteral("damaged-later"), 500);
    const QString path = RecordContainer::filePathFor(QStringLiteral("damaged-later"));
    auto container = openFile(QStringLiteral("damaged-later"));
    RecordContext& ctx = container->mainContext();
    // The file changes under the open container, whose own page cache may still hold the good
    // pages.
    damagePages(path);
    // Drops cached pages that are not in use, so the next read has to go to the file and meets the
    // damage.
    sqlite3_db_release_memory(container->database().handle());

    EXPECT_THROW(ctx.fetch(FetchDescriptor<FinanceTransaction>{}), StoreError);
    ASSERT_TRUE(ctx.isDamaged());
    ASSERT_TRUE(ctx.problem().has_value());
    EXPECT_EQ(ctx.problem()->reason(), StoreError::Reason::damaged);

    // Both the file and its write-ahead log are noted, since a write that reached only the log
    // would leave the main file as it was.
    const QByteArray before = fileBytes(path);
    const qint64 logBefore = QFileInfo(path + QStringLiteral("-wal")).size();
    // The change is still accepted in memory, but neither the end of the turn nor an explicit save
    // may write it into a damaged file.
    ctx.insert(transaction(1, Instants::fromSeconds(1), Clock::now()));
    finishEventLoopTurn();
    EXPECT_THROW(ctx.save(), StoreError);
    EXPECT_TRUE(ctx.hasChanges());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QFileInfo(path + QStringLiteral("-wal")).size(), logBefore);
}

TEST_F(RecordStoreTest, ASaveThatReturnedSurvivesAKilledProcess)
{
    // Made before the child starts, so both processes know it and the parent can look for exactly
    // this record.
    const QUuid id = QUuid::createUuid();
    // The child ends without closing the store, so the record can only be there if save() had
    // brought it to the disk before it returned.
    ASSERT_TRUE(runInKilledChild([&] {
        auto container = openFile(QStringLiteral("killed"));
        auto t = transaction(7.5, Instants::fromSeconds(1), Clock::now());
        t->setId(id);
        container->mainContext().insert(t);
        container->mainContext().save();
        return true;
    }));

    auto container = openFile(QStringLiteral("killed"));
    auto loaded = container->mainContext().fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("id", id)}});

    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->amount(), 7.5);
}

// Overwrites the last pages of a closed store file: rows and index entries of its operations,
// which nothing reads at open.
void damageLastPages(const QString& path, int pages = 2)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    // With more than 16 pages the last ones are well away from the start of the file, where the
    // schema is.
    ASSERT_GT(file.size(), 16 * pageSize);
    // With the default of 2 this overwrites the last 8192 bytes.
    file.seek(file.size() - pages * pageSize);
    file.write(QByteArray(int(pages * pageSize), '\xff'));
}

// Opens the store in a child process that is killed while the store is open: a run that never
// closed it.
void openAndKill(const QString& name)
{
    // Declared outside the lambda so that the container is still open when the lambda returns; as
    // a local of the lambda it would close the store cleanly before the kill.
    std::shared_ptr<RecordContainer> container;
    ASSERT_TRUE(runInKilledChild([&] {
        container = openFile(name);
        return true;
    }));
}

// The whole-file check, run at open only when the last run may have left damage or the last check
// is old, and otherwise after the app has shown itself.
class StoreIntegrityTest : public RecordStoreTest {
protected:
    void SetUp() override
    {
        RecordStoreTest::SetUp();
        // Stops the clock, so a store filled at the start of a test carries kCreated as the time
        // of its last check.
        Clock::setNowForTesting(kCreated);
    }
    void TearDown() override { Clock::setNowForTesting(std::nullopt); }

    static void runCheck(RecordContainer& container)
    {
        container.startIntegrityCheck();
        // The check runs in the background and its end is delivered by the event loop, so this
        // waits for it while events go on, for a minute at most.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !container.isIntegrityCheckRunning(); }, 60000));
    }

    static constexpr Instant kCreated = Instants::fromSeconds(1'700'000'000);
};

// Runs the same steps with and without damage. The times are one and two hours after the creation,
// so the age of the last check gives no cause for a check at open and only the unclean end does.
TEST_F(StoreIntegrityTest, DamageAfterAnUncleanEndIsFoundAtTheNextOpen)
{
    for (const bool damaged : {false, true}) {
        const QString name = damaged ? QStringLiteral("unclean-damaged") : QStringLiteral("unclean");
        fillStore(name, 2000);
        Clock::setNowForTesting(kCreated + 1h);
        openAndKill(name);
        if (damaged)
            damageLastPages(RecordContainer::filePathFor(name));
        Clock::setNowForTesting(kCreated + 2h);

        if (damaged) {
            try {
                openFile(name);
                ADD_FAILURE() << "a damaged store opened";
            } catch (const StoreError& error) {
                EXPECT_EQ(error.reason(), StoreError::Reason::damaged);
            }
            continue;
        }
        // The intact store opens, and the check at open counts as its latest one: its time is that
        // of this start, and no other is due.
        auto container = openFile(name);
        EXPECT_TRUE(container->wasCheckedAtOpen());
        EXPECT_FALSE(container->isIntegrityCheckDue());
        EXPECT_EQ(container->lastIntegrityCheck(), kCreated + 2h);
    }
}

// A clean close and a recent check let the damaged store open without complaint. The later check
// has to find the damage, stop all writing and leave a note that the next start obeys.
TEST_F(StoreIntegrityTest, DamageAfterACleanCloseIsFoundByTheLaterCheckWhichStopsWrites)
{
    const QString name = QStringLiteral("clean-damaged");
    fillStore(name, 2000);
    const QString path = RecordContainer::filePathFor(name);
    damageLastPages(path);
    Clock::setNowForTesting(kCreated + 1h);

    auto container = openFile(name);
    RecordContext& ctx = container->mainContext();
    EXPECT_FALSE(container->wasCheckedAtOpen());
    EXPECT_FALSE(ctx.problem().has_value());
    QSignalSpy problems(&ctx, &RecordContext::problemChanged);
    // Nothing has read the damaged pages so far; it is this check that turns the context from
    // working to damaged.
    runCheck(*container);

    ASSERT_TRUE(ctx.isDamaged());
    ASSERT_TRUE(ctx.problem().has_value());
    EXPECT_EQ(ctx.problem()->reason(), StoreError::Reason::damaged);
    EXPECT_EQ(problems.count(), 1);
    // Taken after the check, so the comparison covers only what the insert, the end of the turn
    // and the save might write.
    const QByteArray before = fileBytes(path);
    ctx.insert(transaction(1, Instants::fromSeconds(1), Clock::now()));
    finishEventLoopTurn();
    EXPECT_THROW(ctx.save(), StoreError);
    EXPECT_TRUE(ctx.hasChanges());
    EXPECT_EQ(fileBytes(path), before);
    // The store is closed before it is opened again, so the refusal comes from what the file says
    // and not from a container that is still open.
    container.reset();

    // Found once, it is refused at every start after, before anything is read.
    Clock::setNowForTesting(kCreated + 2h);
    EXPECT_THROW(openFile(name), StoreError);
}

struct CheckAgeCase {
    const char* name;
    std::chrono::hours sinceLastCheck;
    bool checkedAtOpen;
};

// Adds a parameter to the existing fixture; the value comes from the interface class because the
// fixture itself is not a parameterized one.
class StoreCheckAge : public StoreIntegrityTest, public ::testing::WithParamInterface<CheckAgeCase> {};

// A store closed cleanly opens without reading the whole file while its last check is less than a
// day old; the check that runs later in the run is what the next start counts from.
TEST_P(StoreCheckAge, AHealthyStoreClosedCleanlyIsCheckedAtOpenOnlyWhenItsLastCheckIsADayOld)
{
    // Each case fills a file of its own, named after the case.
    const QString name = QString::fromLatin1(GetParam().name);
    fillStore(name, 2000);
    const Instant opened = kCreated + GetParam().sinceLastCheck;
    Clock::setNowForTesting(opened);

    {
        auto container = openFile(name);
        // Either the check was made at open, and then its time is this start, or it is still due
        // and the time remains that of the creation.
        EXPECT_EQ(container->wasCheckedAtOpen(), GetParam().checkedAtOpen);
        EXPECT_EQ(container->isIntegrityCheckDue(), !GetParam().checkedAtOpen);
        EXPECT_EQ(container->lastIntegrityCheck(), GetParam().checkedAtOpen ? opened : kCreated);
        // Run in both situations, and the block then closes the store cleanly, so that the next
        // start finds a check dated `opened` in each case.
        runCheck(*container);
        EXPECT_FALSE(container->mainContext().problem().has_value());
    }

    // The next start, soon after: no reading at open, and the check of the run before counts.
    Clock::setNowForTesting(opened + 1h);
    auto again = openFile(name);
    EXPECT_FALSE(again->wasCheckedAtOpen());
    EXPECT_EQ(again->lastIntegrityCheck(), opened);
}

// The limit is inclusive: 23 hours pass and 24 do not. A last check that lies in the future, as
// after the clock was set back, says nothing about its age and leads to a check as well.
INSTANTIATE_TEST_SUITE_P(Ages, StoreCheckAge,
                         ::testing::Values(CheckAgeCase{"hour", 1h, false}, CheckAgeCase{"almostDay", 23h, false},
                                           CheckAgeCase{"day", 24h, true}, CheckAgeCase{"days", 30 * 24h, true},
                                           CheckAgeCase{"clockBack", -1h, true}),
                         [](const ::testing::TestParamInfo<CheckAgeCase>& info) { return std::string(info.param.name); });

// Six files are refused for six reasons. Each must keep its bytes and get no write-ahead log
// beside it, since it may belong to another program or to another version of the store.
TEST_F(RecordStoreTest, RefusesFilesItCannotUseAndLeavesThemAsTheyWere)
{
    QDir().mkpath(RecordContainer::directory());
    QFile garbage(RecordContainer::filePathFor(QStringLiteral("garbage")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'g'));
    garbage.close();
    QDir().mkpath(RecordContainer::filePathFor(QStringLiteral("folder")));
    {
        auto db = SqliteDatabase::open(RecordContainer::filePathFor(QStringLiteral("newer")));
        // Higher than the version 1 that the store writes, as a file from a later format would be.
        db->exec("PRAGMA user_version = 99");
    }
    {
        auto db = SqliteDatabase::open(RecordContainer::filePathFor(QStringLiteral("foreign")));
        // A sound database with a table but without the store's marks, so it must not be taken
        // over.
        db->exec("CREATE TABLE notes (text TEXT)");
        db->exec("INSERT INTO notes VALUES ('someone else''s')");
    }
    {
        auto db = SqliteDatabase::open(RecordContainer::filePathFor(QStringLiteral("otherapp")));
        db->exec("PRAGMA application_id = 7");
    }
    fillStore(QStringLiteral("damaged"), 500);
    // The first page is intact and carries the right marks; here it is the content behind it that
    // has to be noticed at open.
    damagePages(RecordContainer::filePathFor(QStringLiteral("damaged")));

    for (const char* name : {"garbage", "folder", "newer", "foreign", "otherapp", "damaged"}) {
        const QString path = RecordContainer::filePathFor(QString::fromLatin1(name));
        // For the folder this is empty before and after, so there the exception and the absent log
        // are what is checked.
        const QByteArray before = fileBytes(path);
        EXPECT_THROW(openFile(QString::fromLatin1(name)), StoreError) << name;
        EXPECT_EQ(fileBytes(path), before) << name;
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal"))) << name;
    }
}

// A file of zero bytes holds nothing that could be lost, so it is treated like a missing one and
// not like the refused files above.
TEST_F(RecordStoreTest, AnEmptyFileOrNoneBecomesANewStore)
{
    QDir().mkpath(RecordContainer::directory());
    QFile empty(RecordContainer::filePathFor(QStringLiteral("empty")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();

    for (const char* name : {"empty", "absent"}) {
        auto container = openFile(QString::fromLatin1(name));
        container->mainContext().insert(transaction(1, Instants::fromSeconds(1), Clock::now()));
        container->mainContext().save();
        EXPECT_EQ(openFile(QString::fromLatin1(name))->mainContext().count<FinanceTransaction>(), 1) << name;
    }
}

TEST_F(RecordStoreTest, RowsWrittenBeforeAPropertyExistedReadItsDeclaredDefault)
{
    QDir().mkpath(RecordContainer::directory());
    {
        auto db = SqliteDatabase::open(RecordContainer::filePathFor(QStringLiteral("older")));
        // With the marks set, the hand-made table is accepted as an older state of the store.
        markAsStore(*db);
        // Only two of the properties have a column here; the others must be filled in when the
        // store opens the file.
        db->exec("CREATE TABLE \"FinanceTransaction\" (_pk INTEGER PRIMARY KEY, \"amount\" REAL, \"note\" TEXT)");
        db->exec("INSERT INTO \"FinanceTransaction\" (amount, note) VALUES (12.5, 'old')");
    }

    auto container = openFile(QStringLiteral("older"));
    auto loaded = container->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});

    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->amount(), 12.5);
    EXPECT_EQ(loaded[0]->note(), QStringLiteral("old"));
    EXPECT_EQ(loaded[0]->categoryIcon(), QStringLiteral("circle.fill"));
    EXPECT_EQ(loaded[0]->categoryColorName(), QStringLiteral("auto"));
    EXPECT_EQ(loaded[0]->kind(), TransactionKind::expense);
    EXPECT_FALSE(loaded[0]->id().isNull());
    EXPECT_FALSE(loaded[0]->accountID().has_value());

    // Defaults that vary (a fresh id, now) are given once and then kept.
    const QUuid id = loaded[0]->id();
    const Instant date = loaded[0]->date();
    // The first container is closed and nothing was saved by hand, so the same id and date after
    // reopening show that the defaults were written into the row and not made up at each read.
    container.reset();
    auto again = openFile(QStringLiteral("older"))->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->id(), id);
    EXPECT_EQ(again[0]->date(), date);
}

// The removal and the insertion concern the same object and are not saved in between. The store
// must end with one row that carries the later edit, not with two rows or none.
TEST_F(RecordStoreTest, ARecordDeletedAndInsertedAgainBeforeTheSaveKeepsOneRow)
{
    for (const bool fetchBetween : {false, true}) {
        auto container = openFile(fetchBetween ? QStringLiteral("again-fetched") : QStringLiteral("again"));
        RecordContext& ctx = container->mainContext();
        auto t = transaction(1, Instants::fromSeconds(1), Clock::now());
        ctx.insert(t);
        ctx.save();

        ctx.remove(t);
        // Asking for a count in between makes the context deal with the removal before the record
        // returns, which is a different path from meeting both changes together.
        if (fetchBetween) {
            EXPECT_EQ(ctx.count<FinanceTransaction>(), 0);
        }
        ctx.insert(t);
        t->setAmount(2);
        EXPECT_EQ(ctx.count<FinanceTransaction>(), 1) << fetchBetween;
        ctx.save();

        auto reopened = openFile(fetchBetween ? QStringLiteral("again-fetched") : QStringLiteral("again"));
        auto loaded = reopened->mainContext().fetch(FetchDescriptor<FinanceTransaction>{});
        ASSERT_EQ(loaded.size(), 1u) << fetchBetween;
        EXPECT_EQ(loaded[0]->id(), t->id());
        EXPECT_EQ(loaded[0]->amount(), 2);
    }
}

TEST_F(RecordStoreTest, LiveQueryWithANewDescriptorAnswersTheNewQuestion)
{
    context().insert(transaction(1, Instants::fromSeconds(1), Clock::now()));
    context().insert(transaction(2, Instants::fromSeconds(2), Clock::now()));
    // Ends the turn so that the inserts are over and done with before the query exists; the
    // signals counted below then come from the two new descriptors alone.
    finishEventLoopTurn();
    LiveQuery<FinanceTransaction> query(context(), FetchDescriptor<FinanceTransaction>{{}, {{"date", false}}});
    ASSERT_EQ(query.results().size(), 2u);
    QSignalSpy spy(&query, &LiveQueryBase::changed);

    // The results follow at once, without waiting for the end of the turn, and each new descriptor
    // sends one signal.
    query.setDescriptor(FetchDescriptor<FinanceTransaction>{{}, {{"date", true}}});
    ASSERT_EQ(query.results().size(), 2u);
    EXPECT_EQ(query.results()[0]->amount(), 1);
    query.setDescriptor(FetchDescriptor<FinanceTransaction>{{Condition::equal("amount", 2.0)}, {{"date", true}}});
    ASSERT_EQ(query.results().size(), 1u);
    EXPECT_EQ(query.results()[0]->amount(), 2);
    EXPECT_EQ(spy.count(), 2);
}

} // namespace

namespace {

// A bulk change has to reach three places: the rows on the disk, the objects already loaded and
// the live query. The block before it closes the store, so the objects in play are those the query
// loads.
TEST_F(RecordStoreTest, UpdateAllChangesStoredAndLoadedRecordsAndTheirQueriesInOneSave)
{
    {
        auto container = openFile(QStringLiteral("bulk"));
        for (int i = 0; i < 10; ++i) {
            auto t = transaction(i, Instants::fromSeconds(i), Instants::fromSeconds(1));
            t->setNote(i % 2 ? QStringLiteral("b") : QStringLiteral("a"));
            container->mainContext().insert(t);
        }
        container->mainContext().save();
    }
    auto container = openFile(QStringLiteral("bulk"));
    RecordContext& ctx = container->mainContext();
    LiveQuery<FinanceTransaction> byDate(ctx, FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", true}}});
    QSignalSpy changed(&byDate, &LiveQueryBase::changed);
    // A record edited but not saved yet counts as what it now says.
    auto edited = byDate.results()[1];
    edited->setNote(QStringLiteral("a"));
    auto untouched = byDate.results()[3];

    // The search has to see the unsaved note: five stored operations with "a" and the edited one
    // make 6.
    const auto count = ctx.updateAll<FinanceTransaction>({Condition::equal("note", QStringLiteral("a"))},
                                                         {{"note", sqlValue(QStringLiteral("c"))}, {"amount", sqlValue(99.0)}});

    EXPECT_EQ(count, 6);
    EXPECT_EQ(edited->note(), QStringLiteral("c"));
    EXPECT_EQ(edited->amount(), 99.0);
    EXPECT_EQ(untouched->note(), QStringLiteral("b"));
    // The update has not been saved by the call itself. The end of the turn saves it with the
    // pending edit, and the query tells of both in one signal.
    EXPECT_TRUE(ctx.hasChanges());
    finishEventLoopTurn();
    EXPECT_FALSE(ctx.hasChanges());
    EXPECT_EQ(changed.count(), 1);
    int renamed = 0;
    for (const auto& t : byDate.results())
        renamed += t->note() == QLatin1String("c") && t->amount() == 99.0 ? 1 : 0;
    EXPECT_EQ(renamed, 6);

    auto reopened = openFile(QStringLiteral("bulk"));
    EXPECT_EQ(reopened->mainContext().count<FinanceTransaction>({Condition::equal("note", QStringLiteral("c"))}), 6);
    EXPECT_EQ(reopened->mainContext().count<FinanceTransaction>({Condition::equal("amount", 99.0)}), 6);
}

} // namespace

namespace {

// The category of every operation, read narrowly as the screens' figures are.
const RowReading<QString> kCategoryNames{
    &FinanceTransaction::entityDescription,
    {"categoryName"},
    [](const SqliteStatement& stmt, int first) { return stmt.text(first); },
    [](const Record& record) { return static_cast<const FinanceTransaction&>(record).categoryName(); }};

long countOf(const std::vector<QString>& names, const QString& name) { return std::count(names.begin(), names.end(), name); }

// A closed store of 40 operations: every fourth "Food", the others "Rent".
void fillCategories(const QString& name)
{
    auto container = openFile(name);
    for (int i = 0; i < 40; ++i) {
        auto t = transaction(i, Instants::fromSeconds(i), Clock::now());
        // The remainder is 0 for 0, 4, 8 and so on up to 36, which makes ten "Food" and thirty
        // "Rent".
        t->setCategoryName(i % 4 ? QStringLiteral("Rent") : QStringLiteral("Food"));
        container->mainContext().insert(t);
    }
    container->mainContext().save();
}

// Operations too big for a store held at its size: they make every save fail.
void insertBigOnes(RecordContext& ctx, int count)
{
    // Fifty of these bring at least 15000 bytes of notes. The amounts start at 100, clear of the 0
    // to 39 of the stored operations.
    for (int i = 0; i < count; ++i) {
        auto t = transaction(100 + i, Instants::fromSeconds(100 + i), Clock::now());
        t->setCategoryName(QStringLiteral("Rent"));
        t->setNote(QString(300, QLatin1Char('x')));
        ctx.insert(t);
    }
}

void holdAtItsSize(RecordContainer& container)
{
    // A change that fits into existing pages can still be written under this cap, which is why the
    // tests add big records to make the save fail.
    const std::string cap = "PRAGMA max_page_count = " + std::to_string(container.database().prepare("PRAGMA page_count").scalar());
    container.database().exec(cap.c_str());
}

// Row ids are kept narrow; a store whose ids outgrew 32 bits still has its rows follow inserts,
// edits and deletions exactly as a fresh read gives them.
TEST_F(RecordStoreTest, NarrowRowsFollowChangesWhenARowIdOutgrowsThirtyTwoBits)
{
    for (bool large : {false, true}) {
        SCOPED_TRACE(large);
        const QString name = large ? QStringLiteral("rowid-large") : QStringLiteral("rowid-small");
        fillCategories(name);
        auto container = openFile(name);
        if (large) {
            // 2^32 + 5: kept as 32 bits it would read as row 5.
            const std::string move = "UPDATE \"" + FinanceTransaction::entityDescription().name + "\" SET rowid = 4294967301 WHERE rowid = 40";
            // Row 40 is the last operation, with the amount 39. It moves before the live rows are
            // read, so they meet the large id from the start.
            container->database().exec(move.c_str());
        }
        RecordContext& ctx = container->mainContext();
        LiveRows<QString> names(ctx, kCategoryNames);

        auto added = transaction(7, Instants::fromSeconds(900), Clock::now());
        added->setCategoryName(QStringLiteral("New"));
        ctx.insert(added);
        finishEventLoopTurn();
        auto all = ctx.fetch(FetchDescriptor<FinanceTransaction>{});
        ASSERT_EQ(all.size(), 41u);
        // The record with 39 has the moved id, and the one with 4 sits in row 5, the number that
        // id would shrink to. Editing one and deleting the other in the same turn would show at
        // once if the two were mixed up.
        for (const auto& record : all) {
            if (record->amount() == 39)
                record->setCategoryName(QStringLiteral("Edited"));
            if (record->amount() == 4)
                ctx.remove(record);
        }
        finishEventLoopTurn();

        const std::vector<QString> fresh = LiveRows<QString>::readOnce(ctx, kCategoryNames);
        EXPECT_EQ(names.rows(), fresh);
        EXPECT_EQ(countOf(fresh, QStringLiteral("Edited")), 1);
        EXPECT_EQ(countOf(fresh, QStringLiteral("New")), 1);
        // 40 stored and 1 added, less the deleted one.
        EXPECT_EQ(fresh.size(), 40u);
    }
}

// A rename by one statement is followed row by row: the renamed rows are read again, not the whole
// table, and the turn's removed and added rows are those rows before and after, also when one of
// them was edited and another deleted as records in the same turn.
TEST_F(RecordStoreTest, NarrowRowsFollowARenameRowByRow)
{
    fillCategories(QStringLiteral("rename-in-place"));
    auto container = openFile(QStringLiteral("rename-in-place"));
    RecordContext& ctx = container->mainContext();
    LiveRows<QString> names(ctx, kCategoryNames);
    // Starts as true, so the test also fails if the signal does not come.
    bool readAgain = true;
    std::vector<QString> removed;
    std::vector<QString> added;
    // The lists describe the turn that has just ended, so they are copied while the signal is
    // being handled.
    QObject::connect(&names, &LiveQueryBase::changed, [&] {
        readAgain = names.wasReadAgain();
        removed = names.removedThisTurn();
        added = names.addedThisTurn();
    });
    const auto loaded =
        ctx.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("categoryName", QStringLiteral("Food"))}, {SortKey{"amount", true}}, 2});
    ASSERT_EQ(loaded.size(), 2u);

    // Changes the ten operations by one statement, among them the two loaded above, which are then
    // edited and deleted as objects.
    EXPECT_EQ(ctx.updateAll<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))},
                                                {{"categoryName", sqlValue(QStringLiteral("Meal"))}}),
              10);
    loaded[0]->setCategoryName(QStringLiteral("Snack"));
    ctx.remove(loaded[1]);
    finishEventLoopTurn();

    EXPECT_FALSE(readAgain);
    EXPECT_EQ(names.rows(), LiveRows<QString>::readOnce(ctx, kCategoryNames));
    EXPECT_EQ(names.rows().size(), 39u);
    // Ten renamed, less the one that became "Snack" and the one deleted.
    EXPECT_EQ(countOf(names.rows(), QStringLiteral("Meal")), 8);
    std::sort(removed.begin(), removed.end());
    std::sort(added.begin(), added.end());
    // All ten rows left their old value, also the deleted one, which counts as the "Food" it was
    // before the turn and not as the "Meal" it was for a moment.
    EXPECT_EQ(removed, std::vector<QString>(10, QStringLiteral("Food")));
    std::vector<QString> expectedAdded(8, QStringLiteral("Meal"));
    expectedAdded.push_back(QStringLiteral("Snack"));
    EXPECT_EQ(added, expectedAdded);
}

// A rename whose statement was written into a transaction that is then lost (failingAlready =
// false), or made while saves already fail: either way every read shows it, edits made after it
// win, and the first good save stores it once.
TEST_F(RecordStoreTest, UpdateAllWhileSavingFailsIsSeenEverywhereAndStoredOnceWhenSavingWorks)
{
    for (bool failingAlready : {false, true}) {
        SCOPED_TRACE(failingAlready);
        const QString name = failingAlready ? QStringLiteral("rename-failing") : QStringLiteral("rename-lost");
        fillCategories(name);
        auto container = openFile(name);
        RecordContext& ctx = container->mainContext();
        LiveRows<QString> names(ctx, kCategoryNames);
        QSignalSpy told(&names, &LiveQueryBase::changed);
        const auto rename = [&] {
            EXPECT_EQ(ctx.updateAll<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))},
                                                        {{"categoryName", sqlValue(QStringLiteral("Meal"))}}),
                      10);
        };
        // In one case the disk is full before the rename, which then cannot be written at all. In
        // the other the rename comes first and shares a transaction with the big records, whose
        // failure takes it back as well.
        if (failingAlready) {
            holdAtItsSize(*container);
            insertBigOnes(ctx, 50);
            finishEventLoopTurn();
            ASSERT_TRUE(ctx.saveFailure().has_value());
            rename();
        } else {
            rename();
            holdAtItsSize(*container);
            insertBigOnes(ctx, 50);
        }
        // After the rename: one renamed operation is set back, one new one takes the old name.
        auto renamed = ctx.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("categoryName", QStringLiteral("Meal"))}, {}, 1});
        ASSERT_EQ(renamed.size(), 1u);
        // This record now matches the rename's condition again. The rename must not be applied to
        // it a second time, as the edit is the later of the two; the amount of 999 marks it for
        // the check at the end.
        renamed[0]->setCategoryName(QStringLiteral("Food"));
        renamed[0]->setAmount(999);
        auto late = transaction(7, Instants::fromSeconds(500), Clock::now());
        late->setCategoryName(QStringLiteral("Food"));
        ctx.insert(late);
        finishEventLoopTurn();

        ASSERT_TRUE(ctx.saveFailure().has_value());
        // Ten renamed less the one set back leave 9. That one and the late one are the 2 with the
        // old name, and 40 stored, 50 big and 1 late make 91.
        EXPECT_EQ(ctx.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Meal"))}), 9);
        EXPECT_EQ(ctx.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))}), 2);
        EXPECT_EQ(ctx.count<FinanceTransaction>(), 91);
        EXPECT_EQ(names.rows().size(), 91u);
        EXPECT_EQ(countOf(names.rows(), QStringLiteral("Meal")), 9);
        EXPECT_EQ(countOf(names.rows(), QStringLiteral("Food")), 2);
        EXPECT_EQ(countOf(LiveRows<QString>::readOnce(ctx, kCategoryNames), QStringLiteral("Meal")), 9);
        // A deletion while saving fails leaves the narrow rows too.
        ctx.remove(ctx.fetch(FetchDescriptor<FinanceTransaction>{{Condition::equal("categoryName", QStringLiteral("Rent"))}, {}, 1})[0]);
        finishEventLoopTurn();
        EXPECT_EQ(names.rows().size(), 90u);
        // 30 stored and 50 big ones, less the one just removed.
        EXPECT_EQ(countOf(names.rows(), QStringLiteral("Rent")), 79);

        container->database().exec("PRAGMA max_page_count = 1073741823");
        // Forgets earlier signals, so the count below shows that the recovery itself was
        // announced.
        told.clear();
        for (int wait = 0; wait < 100 && ctx.problem(); ++wait)
            QTest::qWait(50);
        ASSERT_FALSE(ctx.problem().has_value());
        EXPECT_FALSE(ctx.hasChanges());
        EXPECT_GE(told.count(), 1);
        EXPECT_EQ(names.rows().size(), 90u);
        EXPECT_EQ(countOf(names.rows(), QStringLiteral("Meal")), 9);

        auto reopened = openFile(name);
        RecordContext& stored = reopened->mainContext();
        EXPECT_EQ(stored.count<FinanceTransaction>(), 90);
        // The same numbers as before the recovery: the saved rename left alone both the record set
        // back and the one added later.
        EXPECT_EQ(stored.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Meal"))}), 9);
        EXPECT_EQ(stored.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))}), 2);
        EXPECT_EQ(stored.count<FinanceTransaction>({Condition::equal("amount", 999.0)}), 1);
    }
}

// Killed before any save succeeded, the store holds none of the rename; after one, all of it.
TEST_F(RecordStoreTest, AKilledProcessLeavesARenameWholeOrNotAtAll)
{
    for (bool savedBeforeTheKill : {false, true}) {
        SCOPED_TRACE(savedBeforeTheKill);
        const QString name = savedBeforeTheKill ? QStringLiteral("kill-saved") : QStringLiteral("kill-failing");
        fillCategories(name);
        ASSERT_TRUE(runInKilledChild([&] {
            auto container = openFile(name);
            RecordContext& ctx = container->mainContext();
            // Capped before the rename, so the first save is sure to fail once the big records are
            // in.
            holdAtItsSize(*container);
            ctx.updateAll<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))},
                                              {{"categoryName", sqlValue(QStringLiteral("Meal"))}});
            insertBigOnes(ctx, 50);
            bool refused = false;
            try {
                // This failure is wanted. It is passed out as the child's result, so the parent's
                // check also fails if the save went through.
                ctx.save();
            } catch (const StoreError&) {
                refused = true;
            }
            if (savedBeforeTheKill) {
                container->database().exec("PRAGMA max_page_count = 1073741823");
                ctx.save();
            }
            return refused;
        }));

        auto container = openFile(name);
        RecordContext& ctx = container->mainContext();
        // With a good save all 50 big records and ten renamed ones are there. Without one the
        // store is as it was filled, with 40 operations and ten "Food"; a mixture of the two would
        // mean part of the transaction was kept.
        EXPECT_EQ(ctx.count<FinanceTransaction>(), savedBeforeTheKill ? 90 : 40);
        EXPECT_EQ(ctx.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Meal"))}), savedBeforeTheKill ? 10 : 0);
        EXPECT_EQ(ctx.count<FinanceTransaction>({Condition::equal("categoryName", QStringLiteral("Food"))}), savedBeforeTheKill ? 0 : 10);
    }
}

} // namespace
