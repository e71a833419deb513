#include "Utilities/FinanceCalculations.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"
#include "bench/support/MoneyBenchData.h"

#include <benchmark/benchmark.h>

namespace {

const MoneyBenchLedger& ledgerOf(int transactions)
{
    static const MoneyBenchLedger ledger = makeMoneyBenchLedger(transactions, 1000);
    return ledger;
}

// The ledger as the home screen reads it from the store: plain values, no records, each distinct
// code and account id one shared text (as the store's read hands them out).
struct PlainLedger {
    std::vector<TransactionValues> transactions;
    std::vector<TransferValues> transfers;
};

const PlainLedger& plainOf(const MoneyBenchLedger& ledger)
{
    static const PlainLedger plain = [&] {
        PlainLedger values;
        QHash<QString, QString> pool;
        const auto shared = [&](const std::optional<QString>& text) -> std::optional<QString> {
            if (!text)
                return std::nullopt;
            auto found = pool.constFind(*text);
            if (found == pool.cend())
                found = pool.insert(*text, *text);
            return *found;
        };
        values.transactions.reserve(ledger.transactions.size());
        for (const auto& t : ledger.transactions)
            values.transactions.emplace_back(t->amount(), t->date(), t->kind(), t->isBalanceAdjustment(), shared(t->accountID()),
                                             shared(t->currency()));
        for (const auto& transfer : ledger.transfers)
            values.transfers.emplace_back(*transfer);
        return values;
    }();
    return plain;
}

void BM_TotalBalance(benchmark::State& state)
{
    const MoneyBenchLedger& ledger = ledgerOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MoneyTotal total = FinanceCalculations::totalBalance(ledger.transactions, ledger.transfers, ledger.context);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TotalBalance)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the home screen recomputes when it must sum again (another context, another store): the total
// balance and this month's summary, over the operations' and transfers' plain values it reads.
void BM_HomeFigures(benchmark::State& state)
{
    const MoneyBenchLedger& ledger = ledgerOf(static_cast<int>(state.range(0)));
    const PlainLedger& plain = plainOf(ledger);
    const std::vector<TransactionValues>& transactions = plain.transactions;
    for (auto _ : state) {
        MoneyTotal total = FinanceCalculations::totalBalance(transactions, plain.transfers, ledger.context);
        FinancePeriodSummary month = FinanceCalculations::summary(transactions, ledger.thisMonth, ledger.context);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(month);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HomeFigures)->Arg(100000)->Unit(benchmark::kMillisecond);

// The analytics screen's longest period, twelve months: about a third of the history is grouped.
void BM_SpendingByCategory(benchmark::State& state)
{
    const MoneyBenchLedger& ledger = ledgerOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<CategorySpending> rows =
            FinanceCalculations::spendingByCategory(ledger.transactions, ledger.lastTwelveMonths, ledger.context);
        benchmark::DoNotOptimize(rows);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SpendingByCategory)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
