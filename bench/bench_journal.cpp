// remove() runs once for every pulled change, so one pulled page of 1,000 changes meets the whole
// pending journal 1,000 times. Each iteration restores a journal of `n` entries in the preferences
// file and makes the next read decode it from the stored bytes, as the first pull after start would.
#include "Platform/Preferences.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Journal/SyncJournalWriter.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>

namespace {

const QString kEntities[] = {QStringLiteral("transaction"), QStringLiteral("category"), QStringLiteral("budget")};
const Instant kBase = Instants::fromSeconds(1'750'000'000);

struct PulledChange {
    QString entity;
    QString id;
    Instant updatedAt;
};

std::vector<SyncDeletionRecord> pendingJournal(int n)
{
    std::vector<SyncDeletionRecord> journal;
    for (int i = 0; i < n; ++i)
        journal.push_back(SyncDeletionRecord{QUuid::createUuid(), kEntities[i % 3],
                                             QUuid::createUuid().toString(QUuid::WithoutBraces),
                                             kBase + std::chrono::seconds(i)});
    return journal;
}

// `n` pulled changes; every `hitEvery`-th one is a later change of a record pending in the journal.
std::vector<PulledChange> pulledPage(const std::vector<SyncDeletionRecord>& journal, int n, int hitEvery)
{
    static const QString others[] = {QStringLiteral("transaction"), QStringLiteral("account"), QStringLiteral("rate"),
                                     QStringLiteral("budget"), QStringLiteral("setting")};
    QRandomGenerator random(7);
    std::vector<PulledChange> page;
    int nextHit = 0;
    for (int i = 0; i < n; ++i) {
        if (i % hitEvery == 0) {
            const SyncDeletionRecord& pending = journal[std::size_t(nextHit)];
            nextHit = (nextHit + 37) % int(journal.size());
            page.push_back(PulledChange{pending.entity, pending.recordID, pending.updatedAt + std::chrono::seconds(5)});
        } else {
            page.push_back(PulledChange{others[random.bounded(5)], QUuid::createUuid().toString(QUuid::WithoutBraces),
                                        kBase + std::chrono::seconds(random.bounded(5000))});
        }
    }
    return page;
}

SyncDeletionStore& deletionJournal()
{
    static SyncDeletionStore instance(Preferences::standard());
    return instance;
}

void restoreJournal(const std::vector<SyncDeletionRecord>& journal)
{
    Preferences& prefs = Preferences::standard();
    prefs.setBytes(QStringLiteral("tallisk.server.deletionJournal.v1"), SyncJournalWriter::encode(journal).bytes);
    // Read another scope's journal so the next read cannot reuse a decoded copy.
    prefs.setString(LedgerSelection::scopeKey, QStringLiteral("00000000000000000000000000000000"));
    benchmark::DoNotOptimize(deletionJournal().entries());
    prefs.remove(LedgerSelection::scopeKey);
}

void runPull(benchmark::State& state, int hitEvery)
{
    const int n = int(state.range(0));
    Preferences::standard().clear();
    const auto journal = pendingJournal(n);
    const auto page = pulledPage(journal, n, hitEvery);
    const std::size_t hits = std::size_t((n + hitEvery - 1) / hitEvery);

    for (auto _ : state) {
        state.PauseTiming();
        restoreJournal(journal);
        state.ResumeTiming();

        for (const PulledChange& change : page)
            deletionJournal().remove(change.entity, change.id, change.updatedAt);

        state.PauseTiming();
        if (deletionJournal().entries().size() != journal.size() - hits)
            state.SkipWithError("the pull dropped the wrong number of entries");
        state.ResumeTiming();
    }
    state.counters["dropped"] = double(hits);
}

// A realistic page: one change in fifty supersedes a pending deletion.
void BM_JournalRemoveDuringPull(benchmark::State& state) { runPull(state, 50); }
// Worst case: every change drops an entry, so every call rewrites the journal.
void BM_JournalRemoveDuringPullEveryChangeDrops(benchmark::State& state) { runPull(state, 1); }

} // namespace

BENCHMARK(BM_JournalRemoveDuringPull)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalRemoveDuringPullEveryChangeDrops)->Arg(1000)->Unit(benchmark::kMillisecond);
