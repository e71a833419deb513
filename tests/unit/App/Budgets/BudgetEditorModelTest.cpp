/*
 * Drives the budget editor the way its screen does: open it on May 2024, type limits, save, then
 * compare the stored budgets and the deletion journal with what was typed. Edits stay in the
 * editor until it saves, which creates, updates, merges or deletes budgets of that month.
 * Deletions are journaled through the sync client, so tests that expect one to succeed open the
 * editor with a client. Time stamps are compared with the test clock, which has to stand still
 * between saving and checking.
 */
#include "App/Budgets/BudgetEditorModel.h"
#include "Models/CustomCategory.h"
#include "Platform/Http/HttpClient.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/Budgets/BudgetTestSupport.h"

#include <QAbstractItemModelTester>

#include <cmath>

namespace {

// Opens editors and adds custom categories on top of the shared budget fixture; records go
// straight into the store's context, past the editor.
class BudgetEditorModelTest : public BudgetScreenTest {
protected:
    // The editor as the budgets screen opens it: on this month's start, with a sync client or none.
    std::unique_ptr<BudgetEditorModel> open(ServerAccountStore* client)
    {
        auto model = std::make_unique<BudgetEditorModel>();
        attach(*model, client);
        // Microseconds are divided down to the milliseconds Qt takes. UTC only labels the value;
        // the instant is the same in any zone.
        model->setMonthStart(QDateTime::fromMSecsSinceEpoch(Instants::toMicros(monthStart) / 1000, QTimeZone::utc()));
        // Called by hand because no QML engine creates the model here. It comes last, as it would
        // in QML, once the environment and the month are set.
        model->componentComplete();
        return model;
    }

    std::shared_ptr<CustomCategory> addCategory(const QString& name, TransactionKind kind, Instant createdAt)
    {
        // One instant serves as both time stamps, and every category made here carries the same
        // emoji, which the listing test looks for.
        auto category = std::make_shared<CustomCategory>(QUuid::createUuid(), name, QStringLiteral("star.fill"), QStringLiteral("🐶"),
                                                         QStringLiteral("orange"), kind, createdAt, createdAt);
        context().insert(category);
        return category;
    }

    QStringList fieldNames(BudgetEditorModel& editor)
    {
        QStringList names;
        for (const auto& field : editor.fields()->fields())
            names << field.name;
        return names;
    }

    const Instant monthStart = at(2024, 5, 1);
};

// Taken from the built-in list itself, so the expected order follows that list and not a copy of
// it.
QStringList builtInExpenseNames()
{
    QStringList names;
    for (const FinanceCategory& category : FinanceCategory::expenseCategories())
        names << category.name;
    return names;
}

TEST_F(BudgetEditorModelTest, ListsBuiltInThenCustomExpenseCategoriesOldestFirstAllAtZeroWithoutBudgets)
{
    // Added out of order on purpose: by creation time the expected rows are Кофе (...100), Собака
    // (...200), Хобби (...300), and the income category is left out.
    addCategory(QStringLiteral("Собака"), TransactionKind::expense, Instants::fromSeconds(1700000200));
    addCategory(QStringLiteral("Кэшбэк"), TransactionKind::income, Instants::fromSeconds(1700000000));
    addCategory(QStringLiteral("Кофе"), TransactionKind::expense, Instants::fromSeconds(1700000100));
    auto odd = addCategory(QStringLiteral("Хобби"), TransactionKind::expense, Instants::fromSeconds(1700000300));
    // A kind the app does not know still counts as an expense here, so the category is listed.
    odd->setKindRawValue(QStringLiteral("other"));
    // A custom category named like a built-in one shares its limit: listed once.
    addCategory(QStringLiteral("Дом"), TransactionKind::expense, Instants::fromSeconds(1700000400));
    auto editor = open(nullptr);
    QAbstractItemModelTester tester(editor->fields(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    const QStringList custom{QStringLiteral("Кофе"), QStringLiteral("Собака"), QStringLiteral("Хобби")};
    EXPECT_EQ(fieldNames(*editor), builtInExpenseNames() + custom);
    for (const auto& field : editor->fields()->fields()) {
        EXPECT_EQ(editor->limit(field.name), 0) << field.name.toStdString();
        // The count is of stored budgets behind a row, so it is 0 where none exist.
        EXPECT_EQ(field.mergedCount, 0);
    }
    // Needs at most nine built-in expense categories in front, so that the row at index 9 is a
    // custom one.
    EXPECT_EQ(editor->fields()->fields()[9].emoji, QStringLiteral("🐶"));
}

TEST_F(BudgetEditorModelTest, FiveThousandOnACategoryWithoutABudgetCreatesOneForTheMonth)
{
    auto editor = open(nullptr);

    editor->setLimit(QStringLiteral("Транспорт"), 5000);
    EXPECT_TRUE(editor->save());

    const auto stored = budgets();
    ASSERT_EQ(stored.size(), 1u);
    const MonthlyBudget& budget = *stored[0];
    EXPECT_EQ(budget.categoryName(), QStringLiteral("Транспорт"));
    // The icon is not typed anywhere: the editor copies it from the built-in category of that
    // name.
    EXPECT_EQ(budget.categoryIcon(), QStringLiteral("car.fill"));
    EXPECT_EQ(budget.categoryEmoji(), QString());
    EXPECT_EQ(budget.limit(), 5000);
    EXPECT_EQ(budget.monthStart(), monthStart);
    // The sync identifier of a new budget is its own id, in lower case and without braces.
    EXPECT_EQ(budget.syncID(), budget.id().toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(budget.syncUpdatedAt(), Clock::now());
    EXPECT_FALSE(budget.extraPayload().has_value());
}

TEST_F(BudgetEditorModelTest, TypedLimitsAreStoredAsWholeCentsAndNothingBelowHalfACent)
{
    struct Case {
        double typed;
        double kept;
        std::optional<double> stored;
    };
    const Case cases[] = {{5000, 5000, 5000}, {0.004, 0.004, std::nullopt}, {0.005, 0.005, 0.01}, {12.345, 12.345, 12.35},
                          {-5, 0, std::nullopt}, {std::nan(""), 0, std::nullopt}, {0, 0, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Removes what the previous case saved, so that the count below is of this case alone.
        for (const auto& budget : budgets())
            context().remove(budget);
        auto editor = open(nullptr);

        editor->setLimit(QStringLiteral("Дом"), c.typed);
        EXPECT_EQ(editor->limit(QStringLiteral("Дом")), c.kept);
        EXPECT_TRUE(editor->save());

        const auto stored = budgets();
        ASSERT_EQ(stored.size(), c.stored ? 1u : 0u);
        if (c.stored) {
            EXPECT_EQ(stored[0]->limit(), *c.stored);
        }
    }
}

TEST_F(BudgetEditorModelTest, ClearingALimitDeletesItsBudgetWithOneJournalEntry)
{
    // A client that is not signed in is enough: the journal is written locally and waits for a
    // sync.
    ServerAccountStore& client = account();
    auto food = addBudget(QStringLiteral("Продукты"), 3000);
    auto home = addBudget(QStringLiteral("Дом"), 1000);
    const QString wireID = food->wireID();
    auto editor = open(&client);
    EXPECT_EQ(editor->limit(QStringLiteral("Продукты")), 3000);

    editor->setLimit(QStringLiteral("Продукты"), 0);
    EXPECT_TRUE(editor->save());

    const auto stored = budgets();
    ASSERT_EQ(stored.size(), 1u);
    // Compares pointers: the same record has to survive, not an equal one made anew.
    EXPECT_EQ(stored[0], home);
    // Left as it was: no new time stamp for an unchanged limit.
    EXPECT_EQ(home->syncUpdatedAt(), Instants::fromSeconds(1714000000));
    const auto journal = client.deletionJournal().entries();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].entity, QStringLiteral("budget"));
    // The entry carries the wire identifier, by which the server knows the record.
    EXPECT_EQ(journal[0].recordID, wireID);
    EXPECT_EQ(journal[0].updatedAt, Clock::now());
}

TEST_F(BudgetEditorModelTest, AChangedLimitIsStampedAndBudgetsOfUnlistedNamesStayUntouched)
{
    ServerAccountStore& client = account();
    auto food = addBudget(QStringLiteral("Продукты"), 3000);
    // An income category has no row in the editor, so its budget must not be touched.
    auto salary = addBudget(QStringLiteral("Зарплата"), 100);
    // No category has this name, so there is no row for it either. Its limit of 0 must not be read
    // as a cleared one.
    auto gone = addBudget(QStringLiteral("Удалённая категория"), 0);
    auto lastMonth = addBudget(QStringLiteral("Дом"), 700, at(2024, 4, 1));
    auto editor = open(&client);

    editor->setLimit(QStringLiteral("Продукты"), 3500);
    // May has no budget for this name, so there is nothing to delete. The April budget of the same
    // name must not be taken for it.
    editor->setLimit(QStringLiteral("Дом"), 0);
    EXPECT_TRUE(editor->save());

    EXPECT_EQ(budgets().size(), 4u);
    EXPECT_EQ(food->limit(), 3500);
    EXPECT_EQ(food->syncUpdatedAt(), Clock::now());
    EXPECT_EQ(salary->limit(), 100);
    EXPECT_EQ(gone->limit(), 0);
    EXPECT_EQ(lastMonth->limit(), 700);
    EXPECT_TRUE(client.deletionJournal().entries().empty());
}

TEST_F(BudgetEditorModelTest, SeveralBudgetsOfOneNameStartFromTheLatestAndSaveAsOne)
{
    ServerAccountStore& client = account();
    // The last argument is the time stamp that decides which one wins: 1714000500 is the latest,
    // so the editor starts from 4000.
    auto older = addBudget(QStringLiteral("Продукты"), 3000, monthStart, Instants::fromSeconds(1714000000));
    auto newer = addBudget(QStringLiteral("Продукты"), 4000, monthStart, Instants::fromSeconds(1714000500));
    auto oldest = addBudget(QStringLiteral("Продукты"), 2000, monthStart, Instants::fromSeconds(1713000000));
    auto editor = open(&client);

    EXPECT_EQ(editor->limit(QStringLiteral("Продукты")), 4000);
    // Counts all budgets of the name, the winning one included.
    EXPECT_EQ(editor->fields()->fields()[0].mergedCount, 3);
    // Nothing was typed, yet saving still merges: the latest budget stays as it is and the other
    // two are deleted, each with its own journal entry.
    EXPECT_TRUE(editor->save());

    const auto stored = budgets();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], newer);
    EXPECT_EQ(newer->limit(), 4000);
    QStringList journaled;
    for (const auto& entry : client.deletionJournal().entries())
        journaled << entry.entity + u' ' + entry.recordID;
    EXPECT_EQ(journaled, (QStringList{QStringLiteral("budget ") + older->wireID(), QStringLiteral("budget ") + oldest->wireID()}));
}

// A sync run started on the home screen goes on while the editor is open and changes the month's
// budgets under it: saving writes what the user changed and nothing the user never saw.
TEST_F(BudgetEditorModelTest, SavingAfterASyncChangedTheBudgetsWritesOnlyWhatTheUserChanged)
{
    ServerAccountStore& client = account();
    auto food = addBudget(QStringLiteral("Продукты"), 3000);
    auto home = addBudget(QStringLiteral("Дом"), 1000);
    auto fun = addBudget(QStringLiteral("Развлечения"), 2000);
    auto editor = open(&client);
    // Differs from the clock's time, so the checks can tell a record last written by the sync from
    // one the editor saved.
    const Instant pulledAt = Instants::fromSeconds(1715000000);

    // What the sync brings while the editor is open: limits set on the phone for a category left at
    // 0 and for one the user types, a new limit for a shown one, and a shown one deleted there.
    auto phoneTransport = addBudget(QStringLiteral("Транспорт"), 4000, monthStart, pulledAt);
    auto phoneHealth = addBudget(QStringLiteral("Здоровье"), 700, monthStart, pulledAt);
    home->setLimit(1500);
    home->setSyncUpdatedAt(pulledAt);
    // Removed without a journal entry, as a deletion that came from the server needs no sending
    // back.
    context().remove(fun);
    // Lets the store's queued work run while the editor is open, before the user types on.
    finishEventLoopTurn();
    editor->setLimit(QStringLiteral("Здоровье"), 900);
    editor->setLimit(QStringLiteral("Продукты"), 0);
    EXPECT_TRUE(editor->save());

    const auto stored = budgets();
    // Транспорт, Здоровье and Дом are left: Продукты was cleared by the user and Развлечения by
    // the sync.
    ASSERT_EQ(stored.size(), 3u);
    // Left at 0 in the editor, never shown there: kept as the phone set it.
    EXPECT_EQ(phoneTransport->limit(), 4000);
    EXPECT_EQ(phoneTransport->syncUpdatedAt(), pulledAt);
    // Typed: the budget that arrived meanwhile takes the limit, no second one is made.
    EXPECT_EQ(phoneHealth->limit(), 900);
    EXPECT_EQ(phoneHealth->syncUpdatedAt(), Clock::now());
    // Untouched: the limit the sync brought stays, and the one deleted elsewhere is not made again.
    EXPECT_EQ(home->limit(), 1500);
    EXPECT_EQ(home->syncUpdatedAt(), pulledAt);
    const auto journal = client.deletionJournal().entries();
    // Only the deletion made in the editor is journaled, not the one the sync brought.
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].recordID, food->wireID());
}

TEST_F(BudgetEditorModelTest, ClearingANameWithSeveralBudgetsDeletesEachWithItsEntry)
{
    ServerAccountStore& client = account();
    addBudget(QStringLiteral("Дом"), 3000);
    // Same name, limit and month but a record of its own, so clearing the row has to delete and
    // journal both.
    addBudget(QStringLiteral("Дом"), 3000);
    auto editor = open(&client);

    editor->setLimit(QStringLiteral("Дом"), 0);
    EXPECT_TRUE(editor->save());

    EXPECT_TRUE(budgets().empty());
    EXPECT_EQ(client.deletionJournal().entries().size(), 2u);
}

TEST_F(BudgetEditorModelTest, ABudgetWhoseDeletionCannotBeJournaledStaysAndTheEditorSaysSo)
{
    auto food = addBudget(QStringLiteral("Продукты"), 3000);
    // Without a client there is no journal to write to, and a budget is not deleted unless its
    // entry can be written; otherwise the server would never learn of the deletion.
    auto editor = open(nullptr);

    editor->setLimit(QStringLiteral("Продукты"), 0);
    editor->setLimit(QStringLiteral("Дом"), 100);
    EXPECT_FALSE(editor->save());

    // A failed deletion does not hold back the other edits: the kept budget and the new one for
    // Дом make two, even though saving returned false.
    EXPECT_EQ(budgets().size(), 2u);
    EXPECT_EQ(food->limit(), 3000);
    EXPECT_EQ(editor->problem(), QStringLiteral("Лимит «Продукты» не удалён: не удалось записать журнал удалений."));
}

TEST_F(BudgetEditorModelTest, TheKeypadTypesALimitWithTheLocalesSeparatorAndTwoDecimalsAtMost)
{
    addBudget(QStringLiteral("Дом"), 1200.5);
    auto editor = open(nullptr);
    // The texts below are all written with a comma, so the test stops here if the locale gives
    // another separator.
    ASSERT_EQ(editor->keypad()->decimalSeparator(), QStringLiteral(","));

    editor->beginEditing(QStringLiteral("Дом"));
    // The stored limit is shown without digit grouping, in the form the keypad can edit.
    EXPECT_EQ(editor->editingText(), QStringLiteral("1200,5"));
    // The first digit replaces the text that was loaded: 7 and 5 give 75, not 1200,575.
    for (int digit : {7, 5})
        editor->keypad()->typeDigit(digit);
    editor->keypad()->typeSeparator();
    // A second separator is ignored, and so is the 9 below, which would be a third decimal.
    editor->keypad()->typeSeparator();
    for (int digit : {2, 5, 9})
        editor->keypad()->typeDigit(digit);
    EXPECT_EQ(editor->editingText(), QStringLiteral("75,25"));
    // The limit follows each key at once; nothing has been saved here.
    EXPECT_EQ(editor->limit(QStringLiteral("Дом")), 75.25);
    EXPECT_EQ(editor->fields()->fields()[2].valueText, QStringLiteral("75,25"));

    // Three steps back from 75,25 are 75,2 then 75, with a bare separator, then 75. The separator
    // takes a step of its own.
    editor->keypad()->deleteBackward();
    editor->keypad()->deleteBackward();
    editor->keypad()->deleteBackward();
    EXPECT_EQ(editor->limit(QStringLiteral("Дом")), 75);

    editor->beginEditing(QStringLiteral("Транспорт"));
    // A limit of 0 starts as empty text, so the user has no zero to delete first.
    EXPECT_EQ(editor->editingText(), QString());
    // A separator typed first gets a zero in front: "0," and then "0,5".
    editor->keypad()->typeSeparator();
    editor->keypad()->typeDigit(5);
    EXPECT_EQ(editor->editingText(), QStringLiteral("0,5"));
    EXPECT_EQ(editor->limit(QStringLiteral("Транспорт")), 0.5);
    // Moving on to another category leaves the limit typed before as it was.
    EXPECT_EQ(editor->limit(QStringLiteral("Дом")), 75);
}

TEST_F(BudgetEditorModelTest, DeletionsReachTheServerWithTheNextSync)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    // Must be set before account() builds the client below, which is handed these preferences.
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& client = account(true, 2);
    auto food = addBudget(QStringLiteral("Продукты"), 3000);
    // The first sync puts the budget on the server, so that the later deletion has a record to act
    // on.
    runTask(client.sync(&context()));
    ASSERT_EQ(server.records().size(), 1u);
    // Gives what the editor saves a later time stamp than the first sync had.
    Clock::advanceForTesting(std::chrono::seconds(1));
    auto editor = open(&client);

    editor->setLimit(QStringLiteral("Продукты"), 0);
    editor->setLimit(QStringLiteral("Дом"), 800);
    ASSERT_TRUE(editor->save());
    // Lets the work queued by saving finish before the second sync runs.
    finishEventLoopTurn();
    runTask(client.sync(&context()));

    // Keyed by identifier, so the checks do not depend on the order in which the server holds its
    // records.
    std::map<QString, SyncChange> byID;
    for (const SyncChange& change : server.records())
        byID[change.id] = change;
    ASSERT_EQ(byID.size(), 2u);
    EXPECT_EQ(byID[food->wireID()].entity, QStringLiteral("budget"));
    // A deleted budget stays on the server as a record marked deleted; with the new one for Дом
    // that makes two.
    EXPECT_TRUE(byID[food->wireID()].deleted);
    const auto created = budgets();
    ASSERT_EQ(created.size(), 1u);
    EXPECT_FALSE(byID[created[0]->wireID()].deleted);
    EXPECT_EQ(byID[created[0]->wireID()].entity, QStringLiteral("budget"));
    // Entries leave the journal once the sync has delivered them.
    EXPECT_TRUE(client.deletionJournal().entries().empty());
    // Drops the connections kept open to the fake server while it still exists; it is destroyed at
    // the end of this test.
    HttpClient::clearConnectionCache();
}

} // namespace
