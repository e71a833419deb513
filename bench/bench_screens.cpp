// The screens' models over a store with a long history: what one new operation costs the home
// screen's figures, and what the operations list pays per window while scrolling the whole history.

#if defined(TALLISK_WITH_SCREEN_MODELS)

#include "App/Accounts/AccountsModel.h"
#include "App/Analytics/AnalyticsModel.h"
#include "App/Budgets/BudgetsModel.h"
#include "App/Categories/CategoryEditorModel.h"
#include "App/Home/HomeScreenModel.h"
#include "App/Operations/AddTransactionModel.h"
#include "App/Operations/TransactionListModel.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/ScreenEnvironment.h"
#include "App/Settings/BalanceAdjustmentModel.h"
#include "Models/CustomCategory.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/FinanceMonth.h"
#include "bench/support/BenchStores.h"
#include "bench/support/LedgerGenerator.h"

#include <QCoreApplication>
#include <QFile>

#include <functional>
#include <random>

#include <benchmark/benchmark.h>


namespace {

// The store file written by a child process, so that none of the writing stays here, then opened.
std::shared_ptr<RecordContainer> openFilled(const QString& name, int count, const std::function<void(RecordContext&)>& also = {},
                                            int others = 1000)
{
    writeFilledStore(name, count, others, also);
    return openStore(name);
}

// A filled store opened as the app opens it, with the environment the screens' models read; the
// file goes when it does.
struct FilledScreens {
    FilledScreens(const QString& name, int count, const std::function<void(RecordContext&)>& also = {}, int others = 1000)
        : name(name), store(QString(), openFilled(name, count, also, others))
    {
        provider.setStore(&store);
        environment.setStore(&store);
        environment.setCurrencyContext(&provider);
    }
    ~FilledScreens() { removeStore(name); }

    QString name;
    LedgerStore store;
    CurrencyContextProvider provider;
    ScreenEnvironment environment;
};

// This month's limit of 5,000 for each built-in expense category.
void addMonthsBudgets(LedgerStore& store)
{
    for (const FinanceCategory& category : FinanceCategory::expenseCategories())
        store.context().insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), category.name, category.icon, category.emoji, 5000,
                                                               FinanceMonth::monthInterval(Clock::now()).start, Clock::now()));
    store.context().save();
}

// From the insert of one operation, as the add screen writes it, to the home screen's figures and
// newest operations brought up to date at the end of that turn (the save included). Signed in, the
// same turn also counts what is not sent yet for the sync line.
void homeFiguresAfterOneInsert(benchmark::State& state, ServerAccountStore* account, const std::function<void()>& filled = {})
{
    const QString name = QStringLiteral("bench-home-insert");
    FilledScreens screens(name, int(state.range(0)));
    LedgerStore& store = screens.store;
    ScreenEnvironment& environment = screens.environment;
    // With limits, so that the budgets entry's count of overspent categories is kept as well.
    addMonthsBudgets(store);
    if (filled)
        filled();
    environment.setAccount(account);
    HomeScreenModel model;
    model.setEnvironment(&environment);
    model.refresh();
    int refreshes = 0;
    QObject::connect(&model, &HomeScreenModel::figuresChanged, [&] { ++refreshes; });

    for (auto _ : state) {
        const int before = refreshes;
        auto created = std::make_shared<FinanceTransaction>(QUuid::createUuid(), 12.34, Clock::now(), QString(),
                                                            QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                                                            QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt,
                                                            std::nullopt, Clock::now());
        store.context().insert(created);
        while (refreshes == before)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(model.balanceText().data());
    }
    state.counters["operations"] = double(model.total().cents != 0 ? state.range(0) : 0);
    state.counters["overspent"] = model.overspentCount();
    if (account)
        state.counters["unsent"] = model.unsentCount();
}

void BM_HomeFiguresAfterOneInsert(benchmark::State& state) { homeFiguresAfterOneInsert(state, nullptr); }
BENCHMARK(BM_HomeFiguresAfterOneInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

// Signed in, after a run that sent everything (synced 1) or before any run (synced 0: every record
// is counted as not sent).
void BM_HomeFiguresAfterOneInsertSignedIn(benchmark::State& state)
{
    Preferences::standard().clear();
    auto keychain = std::make_shared<KeychainInMemory>();
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                  ServerCoding::encode(ServerSession{QStringLiteral("bench"), QStringLiteral("bench"), Clock::now() + std::chrono::hours(1),
                                                     ServerUser{QStringLiteral("bench"), QStringLiteral("bench@example.com")}}));
    ServerAccountStore account(Preferences::standard(), keychain);
    homeFiguresAfterOneInsert(state, &account, [&] {
        // A run that started once the history was written.
        if (state.range(1) != 0)
            Preferences::standard().setInstant(account.pushKey(), Clock::now());
    });
}
BENCHMARK(BM_HomeFiguresAfterOneInsertSignedIn)
    ->ArgNames({"operations", "synced"})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Unit(benchmark::kMillisecond);

// One iteration reads the next 50-row window of the operations list, newest first, wrapping to the
// top after the oldest: 2,000 iterations scroll once through 100,000 operations. Resident memory
// growth over the whole scroll is `rss_growth_MB`.
void BM_TransactionListWindow(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-list");
    FilledScreens screens(name, int(state.range(0)));
    ScreenEnvironment& environment = screens.environment;
    TransactionListModel model;
    model.setEnvironment(&environment);
    const int rows = model.rowCount();
    // The first windows settle the statement cache and the page cache.
    for (int row = 0; row < 4 * TransactionListModel::windowSize; ++row)
        benchmark::DoNotOptimize(model.data(model.index(row), TransactionListModel::RecordIDRole));
    const std::int64_t before = residentBytes();
    std::int64_t largest = before;

    int next = 0;
    for (auto _ : state) {
        for (int row = next; row < std::min(rows, next + TransactionListModel::windowSize); ++row)
            benchmark::DoNotOptimize(model.data(model.index(row), TransactionListModel::CategoryNameRole));
        next += TransactionListModel::windowSize;
        if (next >= rows)
            next = 0;
        largest = std::max(largest, residentBytes());
    }
    state.counters["rss_growth_MB"] = double(largest - before) / (1024.0 * 1024.0);
    state.counters["held_rows"] = double(model.heldRowCount());
}
BENCHMARK(BM_TransactionListWindow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2000);

// Renaming a custom category that every tenth operation uses (and twelve monthly budgets): from
// "Сохранить" in the editor to the home screen's figures and newest operations refreshed at the end
// of that turn, the save of every changed record included. The name goes back and forth.
void BM_RenameCategory(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-rename");
    const QUuid categoryID(QStringLiteral("{0b0b0b0b-0000-4000-8000-000000000001}"));
    const QString names[] = {QStringLiteral("Хобби"), QStringLiteral("Игры")};
    FilledScreens screens(name, int(state.range(0)), [&](RecordContext& context) {
        context.insert(std::make_shared<CustomCategory>(categoryID, names[0], QStringLiteral("leaf.fill"), QString(),
                                                        QStringLiteral("mint"), TransactionKind::expense, Clock::now(), Clock::now()));
        const auto operations = context.fetch(FetchDescriptor<FinanceTransaction>{});
        for (std::size_t i = 0; i < operations.size(); i += 10)
            operations[i]->setCategoryName(names[0]);
        for (int month = 0; month < 12; ++month)
            context.insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), names[0], QStringLiteral("leaf.fill"), QString(), 5000,
                                                           Instants::fromSeconds(1704067200 + std::int64_t(month) * 31 * 86400),
                                                           Clock::now()));
    });
    LedgerStore& store = screens.store;
    ScreenEnvironment& environment = screens.environment;
    HomeScreenModel home;
    home.setEnvironment(&environment);
    home.refresh();
    int refreshes = 0;
    QObject::connect(&home, &HomeScreenModel::figuresChanged, [&] { ++refreshes; });
    CategoryEditorModel editor;
    editor.setEnvironment(&environment);
    editor.setCategoryID(categoryID.toString(QUuid::WithoutBraces));

    int next = 1;
    std::int64_t renamed = 0;
    for (auto _ : state) {
        const int before = refreshes;
        editor.setName(names[next]);
        if (!editor.save())
            state.SkipWithError("the editor did not save");
        while (refreshes == before || store.context().hasChanges())
            QCoreApplication::processEvents();
        next = 1 - next;
        state.PauseTiming();
        renamed = store.context().count<FinanceTransaction>({Condition::equal("categoryName", editor.name())});
        state.ResumeTiming();
    }
    state.counters["renamed"] = double(renamed);
}
BENCHMARK(BM_RenameCategory)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(6);

// The budgets screen over a long history with a limit for each built-in expense category: opening
// it (the spending values read from the store and this month's spending grouped), then one new
// expense to the rows brought up to date at the end of that turn (the save included).
void BM_BudgetsScreen(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-budgets");
    FilledScreens screens(name, int(state.range(0)));
    LedgerStore& store = screens.store;
    ScreenEnvironment& environment = screens.environment;
    addMonthsBudgets(store);
    const bool opening = state.range(1) == 0;

    auto model = std::make_unique<BudgetsModel>();
    model->setEnvironment(&environment);
    int refreshes = 0;
    QObject::connect(model.get(), &BudgetsModel::figuresChanged, [&] { ++refreshes; });
    for (auto _ : state) {
        if (opening) {
            model = std::make_unique<BudgetsModel>();
            model->setEnvironment(&environment);
            model->componentComplete();
        } else {
            const int before = refreshes;
            store.context().insert(std::make_shared<FinanceTransaction>(
                QUuid::createUuid(), 12.34, Clock::now(), QString(), QStringLiteral("Продукты"), QStringLiteral("cart.fill"), QString(),
                QStringLiteral("auto"), false, TransactionKind::expense, std::nullopt, std::nullopt, Clock::now()));
            while (refreshes == before)
                QCoreApplication::processEvents();
        }
        benchmark::DoNotOptimize(model->budgets()->count());
    }
    state.counters["budgets"] = double(model->budgets()->count());
}
BENCHMARK(BM_BudgetsScreen)->ArgNames({"operations", "afterInsert"})->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// Opening the operation form and the balance correction over a long history with this month's
// limits: each model made, attached to the screen's environment and brought up to date, as a tap on
// "+" or on the correction's entry does before the sheet's first frame (the QML aside).
template <class Model>
void openForm(benchmark::State& state, const QString& name)
{
    FilledScreens screens(name, int(state.range(0)));
    addMonthsBudgets(screens.store);
    for (auto _ : state) {
        Model model;
        model.setEnvironment(&screens.environment);
        model.componentComplete();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(&model);
    }
}

void BM_OpenAddForm(benchmark::State& state) { openForm<AddTransactionModel>(state, QStringLiteral("bench-open-add")); }
BENCHMARK(BM_OpenAddForm)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OpenBalanceAdjustment(benchmark::State& state)
{
    openForm<BalanceAdjustmentModel>(state, QStringLiteral("bench-open-adjustment"));
}
BENCHMARK(BM_OpenBalanceAdjustment)->Arg(100000)->Unit(benchmark::kMillisecond);

// The operation form over a long history with this month's limits: one digit typed (or taken back)
// to the line saying what stays of the category's limit.
void BM_BudgetEffectPerDigit(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-budget-effect");
    FilledScreens screens(name, int(state.range(0)));
    LedgerStore& store = screens.store;
    ScreenEnvironment& environment = screens.environment;
    addMonthsBudgets(store);
    AddTransactionModel model;
    model.setEnvironment(&environment);
    model.componentComplete();
    model.setCategoryName(QStringLiteral("Продукты"));
    QCoreApplication::processEvents();

    bool typed = false;
    for (auto _ : state) {
        if (typed)
            model.keypad()->deleteBackward();
        else
            model.keypad()->typeDigit(7);
        typed = !typed;
        benchmark::DoNotOptimize(model.budgetEffect().data());
    }
    if (model.budgetEffect().isEmpty())
        state.SkipWithError("the form shows no budget line");
}
BENCHMARK(BM_BudgetEffectPerDigit)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The accounts screen working out all it shows again (after another context, or a pulled page):
// the converted total, every account's balance and the operations without an account, over
// `range(0)` operations and 1,000 transfers on 20 accounts.
void BM_AccountsFigures(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-accounts");
    const auto moreTransfers = [](RecordContext& context) {
        const auto accounts = context.fetch(FetchDescriptor<FinanceAccount>{});
        std::mt19937 random(7);
        for (auto i = std::int64_t(context.count<FinanceTransfer>()); i < 1000; ++i) {
            auto transfer = std::make_shared<FinanceTransfer>(QStringLiteral("transfer-%1").arg(i), Clock::now());
            transfer->setFromAccountID(accounts[std::size_t(random()) % accounts.size()]->syncID());
            transfer->setToAccountID(accounts[std::size_t(random()) % accounts.size()]->syncID());
            transfer->setAmount(double(random() % 100000) / 100.0);
            if (i % 3 == 0)
                transfer->setToAmount(double(random() % 100000) / 100.0);
            transfer->setDate(Clock::now());
            context.insert(transfer);
        }
    };
    FilledScreens screens(name, int(state.range(0)), moreTransfers, 20);
    LedgerStore& store = screens.store;
    ScreenEnvironment& environment = screens.environment;
    AccountsModel model;
    model.setEnvironment(&environment);
    model.refresh();

    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.totalText().data());
    }
    state.counters["rows"] = double(model.rows().size());
    state.counters["operations"] = double(store.context().count<FinanceTransaction>());
    state.counters["transfers"] = double(store.context().count<FinanceTransfer>());
}
BENCHMARK(BM_AccountsFigures)->Arg(100000)->Unit(benchmark::kMillisecond);

// From one typed character in the search field to the first window of matching rows read, the
// store's operations being newest first. The search is cleared between iterations, untimed.
void BM_SearchOperations(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-search");
    FilledScreens screens(name, int(state.range(0)));
    ScreenEnvironment& environment = screens.environment;
    TransactionListModel model;
    model.setEnvironment(&environment);

    for (auto _ : state) {
        model.setSearchText(QStringLiteral("т"));
        for (int row = 0; row < std::min(model.rowCount(), int(TransactionListModel::windowSize)); ++row)
            benchmark::DoNotOptimize(model.data(model.index(row), TransactionListModel::AmountTextRole));
        state.PauseTiming();
        state.counters["first_window_rows"] = double(std::min(model.rowCount(), int(TransactionListModel::windowSize)));
        model.setSearchText(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SearchOperations)->Arg(100000)->Unit(benchmark::kMillisecond);

// A swipe's delete of a row near the top: the journal entry, the record's deletion and the row
// gone from the list, then the rest of that turn (the store's announcement of the change).
void BM_SwipeDeleteRow(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-delete");
    FilledScreens screens(name, int(state.range(0)));
    ScreenEnvironment& environment = screens.environment;
    Preferences::standard().clear();
    ServerAccountStore account(Preferences::standard(), std::make_shared<KeychainInMemory>());
    environment.setAccount(&account);
    TransactionListModel model;
    model.setEnvironment(&environment);
    for (int row = 0; row < 20; ++row)
        benchmark::DoNotOptimize(model.data(model.index(row), TransactionListModel::CategoryNameRole));
    int resets = 0;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });

    for (auto _ : state) {
        if (!model.remove(5))
            state.SkipWithError("the row was not deleted");
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(model.data(model.index(5), TransactionListModel::CategoryNameRole));
    }
    state.counters["list_reads_again"] = double(resets);
    Preferences::standard().clear();
}
BENCHMARK(BM_SwipeDeleteRow)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(200);

// The analytics figures for "12 мес.": the summary and the spending by category over every
// operation's plain values.
void BM_AnalyticsYear(benchmark::State& state)
{
    const QString name = QStringLiteral("bench-analytics");
    FilledScreens screens(name, int(state.range(0)));
    ScreenEnvironment& environment = screens.environment;
    AnalyticsModel model;
    model.setEnvironment(&environment);
    model.setPeriod(QStringLiteral("year"));

    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.expenseText().data());
    }
    state.counters["categories"] = double(model.categories()->count());
}
BENCHMARK(BM_AnalyticsYear)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

#endif
