#include "Models/FinanceTransaction.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Platform/Sqlite.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/TransactionValues.h"
#include "bench/support/BenchStores.h"
#include "bench/support/LedgerGenerator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>

#include <benchmark/benchmark.h>

namespace {

// Opening a store with a long history and reading what the figures need of every operation (the
// narrow columns, no records), as the home screen does.
void BM_StoreReopenLoad(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString name = QStringLiteral("bench-reopen");
    // Written by a child process, so that this process's memory holds only what the load needs.
    writeFilledStore(name, count);

    std::int64_t firstDelta = 0;
    for (auto _ : state) {
        const std::int64_t before = residentBytes();
        auto container = openStore(name);
        LiveRows<TransactionValues> rows(container->mainContext(), TransactionValues::reading());
        if (rows.rows().size() != size_t(count))
            state.SkipWithError("not every operation was read");
        if (firstDelta == 0)
            firstDelta = residentBytes() - before;
        benchmark::DoNotOptimize(rows.rows().data());
    }
    state.counters["loaded_MB"] = double(firstDelta) / (1024.0 * 1024.0);
    removeStore(name);
}
BENCHMARK(BM_StoreReopenLoad)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Opening a store with a long history and nothing more: the schema check and the settings. The
// store was closed cleanly and checked lately, so opening does not read it whole; the whole-file
// check that a start after an unclean end runs, and every start runs after its first frame, is
// reported apart as check_ms.
void BM_StoreOpenWithIntegrityCheck(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString name = QStringLiteral("bench-open");
    writeFilledStore(name, count);

    double checkSeconds = 0;
    for (auto _ : state) {
        auto container = openStore(name);
        benchmark::DoNotOptimize(container.get());
        state.PauseTiming();
        container.reset();
        // The check alone, on a connection of its own (a cache as cold as at the start of the app).
        const auto start = std::chrono::steady_clock::now();
        auto db = SqliteDatabase::open(RecordContainer::filePathFor(name), false);
        auto& check = db->prepare("PRAGMA quick_check(1)");
        if (!check.step() || check.text(0) != QLatin1String("ok"))
            state.SkipWithError("the store failed its check");
        check.reset();
        checkSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["check_ms"] = 1000.0 * checkSeconds / double(state.iterations());
    state.counters["file_MB"] = double(QFileInfo(RecordContainer::filePathFor(name)).size()) / (1024.0 * 1024.0);
    removeStore(name);
}
BENCHMARK(BM_StoreOpenWithIntegrityCheck)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// What one new operation costs a screen whose figures cover the whole history: the save at the end
// of the turn and the narrow rows following the change.
void BM_LiveQueryAfterOneInsert(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString name = QStringLiteral("bench-live");
    removeStore(name);
    auto container = openStore(name);
    fillLedger(container->mainContext(), count, 0);
    container->mainContext().save();
    LiveRows<TransactionValues> rows(container->mainContext(), TransactionValues::reading());
    for (auto _ : state) {
        container->mainContext().insert(std::make_shared<FinanceTransaction>());
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(rows.rows().data());
    }
    removeStore(name);
}
BENCHMARK(BM_LiveQueryAfterOneInsert)->Arg(100000)->Unit(benchmark::kMillisecond);

// Inserting a batch of new operations and saving them in one transaction.
void BM_StoreInsertSave(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QString name = QStringLiteral("bench-insert");
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(name);
        auto container = openStore(name);
        state.ResumeTiming();
        fillLedger(container->mainContext(), count, 0);
        container->mainContext().save();
    }
    removeStore(name);
}
BENCHMARK(BM_StoreInsertSave)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
