/*
 * Checks the list of custom categories and what deleting one does to the store, to the deletion
 * journal and, after a sync, to the server. A test adds records, opens the model with an account
 * and calls deleteCategory; it then compares the remaining objects with the journal entries of
 * that same account. Budgets with the category's exact name go with it, while operations keep the
 * name and badge they carry. The last test runs two syncs against a fake server to follow the
 * deletions all the way.
 */
#include "App/Categories/CategoriesModel.h"
#include "Platform/Http/HttpClient.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/Categories/CategoryScreensFixture.h"
#include "tests/unit/App/CrampedPreferences.h"

#include <QAbstractItemModelTester>

namespace {

class CategoriesModelTest : public CategoryScreensTest {
protected:
    // Uses the given account, or the fixture's default one, and remembers it in client so that a
    // test can read the journal the model writes to.
    std::unique_ptr<CategoriesModel> open(ServerAccountStore* signedIn = nullptr)
    {
        finishEventLoopTurn();
        auto model = std::make_unique<CategoriesModel>();
        environment.setStore(store.get());
        client = signedIn ? signedIn : &account();
        environment.setAccount(client);
        model->setEnvironment(&environment);
        return model;
    }

    // Not owned, and null until open() has run.
    ServerAccountStore* client = nullptr;
};

TEST_F(CategoriesModelTest, ListsCustomCategoriesOldestFirstWithTheirOwnBadgeAndStaysLive)
{
    auto list = open();
    QAbstractItemModelTester tester(list->categoryModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(list->isEmpty());

    // The newer category is added first, so the expected order below can come only from the
    // creation times: 1700000100 before 1700000300.
    addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000300));
    addCategory(QStringLiteral("Кофе"), Instants::fromSeconds(1700000100), QStringLiteral("☕️"));
    finishEventLoopTurn();

    ASSERT_FALSE(list->isEmpty());
    const auto& rows = list->categoryModel()->choices();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, QStringLiteral("Кофе"));
    EXPECT_EQ(rows[0].emoji, QStringLiteral("☕️"));
    EXPECT_EQ(rows[1].label, QStringLiteral("Хобби"));
    EXPECT_EQ(rows[1].symbol, QStringLiteral("leaf.fill"));
    // The category's own colour name, not the built-in "auto" rule.
    EXPECT_EQ(rows[1].tint, QStringLiteral("mint"));
}

TEST_F(CategoriesModelTest, DeletingJournalsAndDeletesBudgetsOfEveryMonthThenTheCategoryKeepingOperations)
{
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100), QStringLiteral("🎮"));
    auto other = addCategory(QStringLiteral("Кофе"), Instants::fromSeconds(1700000200));
    auto january = addBudget(QStringLiteral("Хобби"), month(0));
    auto march = addBudget(QStringLiteral("Хобби"), month(2));
    // Differs from the deleted name in its first letter's case alone, and must survive: budgets
    // are matched by exact name.
    auto otherCase = addBudget(QStringLiteral("хобби"), month(0));
    auto coffee = addBudget(QStringLiteral("Кофе"), month(0));
    auto operation = addTransaction(300, Instants::fromSeconds(1700000000), TransactionKind::expense, QStringLiteral("Хобби"));
    operation->setCategoryEmoji(QStringLiteral("🎮"));
    auto list = open();
    const Instant now = Instants::fromSeconds(1710000000);
    // Set just before the deletion, so the entries can be compared with one exact time.
    Clock::setNowForTesting(now);

    ASSERT_TRUE(list->deleteCategory(hobby->id().toString()));
    finishEventLoopTurn();

    const auto entries = client->deletionJournal().entries();
    // Two budgets and one category. The budgets come first, in month order, and the category's
    // entry closes the list.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].entity, QStringLiteral("budget"));
    EXPECT_EQ(entries[0].recordID, january->wireID());
    EXPECT_EQ(entries[1].entity, QStringLiteral("budget"));
    EXPECT_EQ(entries[1].recordID, march->wireID());
    EXPECT_EQ(entries[2].entity, QStringLiteral("category"));
    EXPECT_EQ(entries[2].recordID, hobby->wireID());
    for (const auto& entry : entries)
        EXPECT_EQ(entry.updatedAt, now);

    // Shared pointers compare by address, so the store has to hold these very objects, in this
    // order.
    EXPECT_EQ(all<MonthlyBudget>(), (std::vector<std::shared_ptr<MonthlyBudget>>{otherCase, coffee}));
    EXPECT_EQ(all<CustomCategory>(), std::vector<std::shared_ptr<CustomCategory>>{other});
    const auto operations = all<FinanceTransaction>();
    ASSERT_EQ(operations.size(), 1u);
    // The operation has its own copy of the name, icon and emoji, and so can still be shown once
    // the category is gone.
    EXPECT_EQ(operations[0]->categoryName(), QStringLiteral("Хобби"));
    EXPECT_EQ(operations[0]->categoryIcon(), QStringLiteral("cart.fill"));
    EXPECT_EQ(operations[0]->categoryEmoji(), QStringLiteral("🎮"));
    EXPECT_EQ(operations[0]->syncUpdatedAt(), operation->syncUpdatedAt());
    EXPECT_EQ(list->categoryModel()->count(), 1);
}

TEST_F(CategoriesModelTest, WhenAJournalEntryCannotBeStoredNothingIsDeletedAndTheScreenSaysWhy)
{
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100));
    addBudget(QStringLiteral("Хобби"), month(0));
    addBudget(QStringLiteral("Хобби"), month(2));
    auto list = open();

    {
        // Room for the first budget's entry, not for the second.
        CrampedPreferences cramped(200);
        EXPECT_FALSE(list->deleteCategory(hobby->id().toString()));
    }

    EXPECT_EQ(list->problem(), QStringLiteral("Не удалено: журнал удалений не записан."));
    // The key has no braces even though deleteCategory was given the id with them, so whoever
    // looks up the row must use the plain form.
    EXPECT_EQ(list->problemKey(), hobby->id().toString(QUuid::WithoutBraces));
    EXPECT_EQ(all<MonthlyBudget>().size(), 2u);
    EXPECT_EQ(all<CustomCategory>().size(), 1u);
    // The first budget's entry did fit, yet the journal is empty: a failure part of the way takes
    // back what was already written. Otherwise a sync could delete a budget on the server that is
    // still here.
    EXPECT_TRUE(client->deletionJournal().entries().empty());

    // The limit ended with the block above, so the same call now goes through. It clears the
    // earlier message and writes three entries, with no leftover from the failed try.
    ASSERT_TRUE(list->deleteCategory(hobby->id().toString()));
    EXPECT_EQ(list->problem(), QString());
    EXPECT_TRUE(all<MonthlyBudget>().empty());
    EXPECT_EQ(client->deletionJournal().entries().size(), 3u);
}

TEST_F(CategoriesModelTest, ACategoryNoLongerThereIsNotDeletedTwice)
{
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100));
    auto list = open();
    ASSERT_TRUE(list->deleteCategory(hobby->id().toString(QUuid::WithoutBraces)));
    finishEventLoopTurn();

    // Both a known id that is gone and text that is no id are refused, and neither adds to the
    // journal, which keeps the single entry of the first deletion.
    EXPECT_FALSE(list->deleteCategory(hobby->id().toString(QUuid::WithoutBraces)));
    EXPECT_FALSE(list->deleteCategory(QStringLiteral("not an id")));
    EXPECT_EQ(client->deletionJournal().entries().size(), 1u);
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(CategoriesModelTest, TheDeletionsReachTheServerWithTheNextSync)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& signedIn = account(true, 2);
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100));
    auto budget = addBudget(QStringLiteral("Хобби"), month(0));
    finishEventLoopTurn();
    // The first sync puts the category and budget on the server, so that the later deletion has
    // records to mark.
    runTask(signedIn.sync(&context()));
    auto list = open(&signedIn);
    // Moves the clock on so that the deletion is dated later than the first sync.
    Clock::setNowForTesting(Clock::now() + std::chrono::seconds(5));

    ASSERT_TRUE(list->deleteCategory(hobby->id().toString()));
    finishEventLoopTurn();
    runTask(signedIn.sync(&context()));

    int deleted = 0;
    // Counts a record only when entity and id both match and it is marked as deleted; 2 therefore
    // means the budget and the category both arrived as deletions.
    for (const SyncChange& change : server.records())
        if ((change.entity == QLatin1String("budget") && change.id == budget->wireID())
            || (change.entity == QLatin1String("category") && change.id == hobby->wireID()))
            deleted += change.deleted ? 1 : 0;
    EXPECT_EQ(deleted, 2);
    // Entries leave the journal once a sync has delivered them.
    EXPECT_TRUE(signedIn.deletionJournal().entries().empty());
    // The fake server ends with this test, so connections kept open to it are dropped here.
    HttpClient::clearConnectionCache();
}

} // namespace
