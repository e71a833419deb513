#include "App/CurrencyContextProvider.h"
#include "App/TransactionListModel.h"
#include "Platform/DeviceLocale.h"
#include "tests/unit/app/AppTestSupport.h"

#include <QAbstractItemModelTester>

namespace {

class TransactionListModelTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        provider.setStore(store.get());
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
    }
    void TearDown() override
    {
        DeviceLocale::setForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    // `count` operations; every seventh is income, every fifth shares its date with the one before.
    void fill(int count)
    {
        const Instant base = Clock::now();
        Instant date = base;
        for (int i = 0; i < count; ++i) {
            if (i % 5 != 0)
                date = base - std::chrono::minutes((i * 7919) % 100000);
            auto record = addTransaction(i + 1, date, i % 7 == 0 ? TransactionKind::income : TransactionKind::expense,
                                         i % 3 == 0 ? QStringLiteral("Кафе") : QStringLiteral("Продукты"));
            record->setNote(i % 4 == 0 ? QStringLiteral("Обед с КОЛЛЕГАМИ %1").arg(i) : QString());
        }
        finishEventLoopTurn();
    }

    // What the whole-history fetch lists, filtered as the model should.
    QStringList expectedIDs(const std::function<bool(const FinanceTransaction&)>& keep)
    {
        QStringList ids;
        for (const auto& record : context().fetch(FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}}))
            if (keep(*record))
                ids << record->id().toString(QUuid::WithoutBraces);
        return ids;
    }

    static QStringList ids(const TransactionListModel& model)
    {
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
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    EXPECT_EQ(model.rowCount(), 537);
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction&) { return true; }));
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
    other->setKindRawValue(QStringLiteral("refund"));
    finishEventLoopTurn();
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);

    model.setKindFilter(QStringLiteral("income"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.kindRawValue() == QLatin1String("income"); }));

    model.setKindFilter(QStringLiteral("expense"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.kindRawValue() != QLatin1String("income"); }));
    EXPECT_TRUE(ids(model).contains(other->id().toString(QUuid::WithoutBraces)));

    model.setSearchText(QStringLiteral("коллегами"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) {
        return r.kindRawValue() != QLatin1String("income") && r.note().contains(QStringLiteral("КОЛЛЕГАМИ"));
    }));

    model.setKindFilter(QString());
    model.setSearchText(QStringLiteral("кАфЕ"));
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction& r) { return r.categoryName() == QStringLiteral("Кафе"); }));

    // Used exactly as typed: a trailing space must be found too.
    model.setSearchText(QStringLiteral("кафе "));
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(TransactionListModelTest, FollowsTheStoreInTheTurnItChanges)
{
    fill(120);
    TransactionListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setEnvironment(&environment);
    model.data(model.index(119), TransactionListModel::RecordIDRole);

    auto newest = addTransaction(99, Clock::now() + std::chrono::hours(1), TransactionKind::income, QStringLiteral("Зарплата"));
    finishEventLoopTurn();

    EXPECT_EQ(model.rowCount(), 121);
    EXPECT_EQ(model.data(model.index(0), TransactionListModel::CategoryNameRole).toString(), QStringLiteral("Зарплата"));
    EXPECT_TRUE(model.data(model.index(0), TransactionListModel::IsIncomeRole).toBool());

    context().remove(newest);
    finishEventLoopTurn();
    EXPECT_EQ(ids(model), expectedIDs([](const FinanceTransaction&) { return true; }));

    environment.setStore(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
