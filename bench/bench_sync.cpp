/*
 * Measures the client's sync against a fake server over loopback HTTP: a push of a locally filled
 * store, and a pull of a generated history into an empty one. The server and its handlers are set
 * up once per benchmark on a second thread, while each iteration rebuilds the store and the
 * signed-in client with the timer paused. The sync is a coroutine, so runToEnd turns an event loop
 * on the calling thread until it finishes. Tallies written by the push handler and read by the
 * benchmark are atomic because they cross threads.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/TalliskModelContainer.h"
#include "bench/support/LedgerGenerator.h"
#include "tests/support/FakeTalliskServer.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

// The fake server answers from a thread of its own, as a real server would from another machine,
// so the figures are the watch's work plus real loopback HTTP.
class ServerThread {
public:
    // Returns only after `setUp` has run on the server's thread, so the handlers are in place and
    // the address can be read at once. The blocking call also keeps the by-reference captures
    // valid while the other thread uses them.
    explicit ServerThread(std::function<void(FakeTalliskServer&)> setUp)
    {
        m_thread.start();
        m_anchor.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_anchor,
            [&] {
                m_server = new FakeTalliskServer();
                setUp(*m_server);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ServerThread()
    {
        // The server is deleted on the thread that created it, and this must come before quit():
        // once the event loop has ended, the blocking call would wait forever. wait() then lets
        // the QThread object be destroyed only after its thread has stopped.
        QMetaObject::invokeMethod(&m_anchor, [&] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString address() const { return m_server->address(); }

private:
    QThread m_thread;
    // Has no work of its own: it lives on m_thread, so functors invoked through it run there.
    QObject m_anchor;
    FakeTalliskServer* m_server = nullptr;
};

void removeStore(const QString& name)
{
    const QString path = RecordContainer::filePathFor(name);
    // The empty suffix is the database itself; the others are SQLite's write-ahead log and
    // shared-memory index, which must not outlive it and meet a new file of the same name.
    // Removing a missing file just returns false, so a first run needs no special case.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

std::unique_ptr<ServerAccountStore> signedInClient(const QString& address)
{
    // Wipes everything an earlier iteration left in the preferences, so whatever a benchmark sets
    // there itself must be set after this call, as BM_PullApply does with its push key.
    Preferences::standard().clear();
    Preferences::standard().setString(ServerAccountStore::serverKey, address);
    auto keychain = std::make_shared<KeychainInMemory>();
    // The session expires a day ahead, far beyond the length of a run.
    const ServerSession session{QStringLiteral("token"), QStringLiteral("refresh"), Clock::now() + std::chrono::hours(24),
                                ServerUser{QStringLiteral("u1"), QStringLiteral("bench@example.com")}};
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, ServerCoding::encode(session));
    return std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
}

void runToEnd(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    // The coroutine refers to this frame's locals and to the lambda object itself, so the function
    // must not return before `done` is set.
    auto runner = [&]() -> QCoro::Task<> {
        co_await task;
        done = true;
        loop.quit();
    };
    runner();
    // A task that finishes without suspending has already called quit() on a loop that was not
    // running, which has no effect; entering exec() then would never return.
    if (!done)
        loop.exec();
}

// Hands back the caller's own cursor with no changes, so the client's position does not move: 500
// in gives 500 out.
QByteArray emptyAnswer(qint64 cursor)
{
    return QStringLiteral(R"({"cursor":%1,"changes":[],"serverTime":"2025-01-01T00:00:00.000Z"})").arg(cursor).toUtf8();
}

// A store with a long history that has never been synced, pushed in one run. With `lateAcks` the
// server leaves acknowledging to the kernel's delayed-acknowledgement timer, as servers commonly do.
void firstPush(benchmark::State& state, bool lateAcks)
{
    const int count = int(state.range(0));
    std::atomic<qint64> received{0};
    std::atomic<qint64> requests{0};
    // Declared after the two counters its handler refers to, so it is destroyed, and its thread
    // joined, before they are.
    ServerThread server([&](FakeTalliskServer& http) {
        http.setKeepsRequests(false);
        http.setAcknowledgesAtOnce(!lateAcks);
        http.setResponse(QStringLiteral("/v1/capabilities"), FakeResponse::json(200, R"({"contract":1})"));
        http.setHandler(QStringLiteral("/v1/sync"), [&](const RecordedRequest& request) {
            ++requests;
            // Counts the records in a batch by their "entity" keys, without parsing the JSON: a
            // body with 500 records adds 500.
            received += request.body.count("\"entity\"");
            return FakeResponse::json(200, emptyAnswer(0));
        });
    });
    const QString name = QStringLiteral("bench-push");
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(name);
        auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        fillLedger(container->mainContext(), count, 0);
        container->mainContext().save();
        auto client = signedInClient(server.address());
        received = 0;
        requests = 0;
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        runToEnd(client->sync(&container->mainContext()));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // The outcome is checked through the message text, and the tally must match exactly, so a
        // record left out or sent twice fails the run as well.
        if (client->message() != QStringLiteral("Синхронизация завершена.") || received != count)
            state.SkipWithError(client->message().value_or(QStringLiteral("no message")).toUtf8().constData());
    }
    state.counters["records_per_s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["requests"] = double(requests);
    // `requests` is reset in each iteration and so holds the last one's count, which is why the
    // time is averaged per iteration first. With one iteration of 2 s and 40 requests this gives
    // 1000 * 2 / 1 / 40 = 50 ms.
    state.counters["ms_per_request"] = requests > 0 ? 1000 * seconds / double(state.iterations()) / double(requests) : 0;
    removeStore(name);
}

void BM_FirstPush(benchmark::State& state) { firstPush(state, false); }
// Real time matters because much of a push is waiting for the other thread; the rate counter would
// otherwise divide by this thread's CPU time and come out too high.
BENCHMARK(BM_FirstPush)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The per-request cost against a server that acknowledges late; compare its ms_per_request with
// BM_FirstPush/10000's.
void BM_FirstPushLateAcks(benchmark::State& state) { firstPush(state, true); }
BENCHMARK(BM_FirstPushLateAcks)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The server's history pulled into an empty store in pages of 500, while 1,000 local deletions wait.
void BM_PullApply(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int pageSize = 500;
    ServerThread server([&](FakeTalliskServer& http) {
        http.setKeepsRequests(false);
        http.setResponse(QStringLiteral("/v1/capabilities"), FakeResponse::json(200, R"({"contract":1})"));
        http.setHandler(QStringLiteral("/v1/sync"), [=](const RecordedRequest& request) {
            const QByteArray cursorKey("\"cursor\":");
            // The cursor is the text between its key and the next comma: `"cursor":500,` gives
            // 500. Text that is not a number converts to 0, which means the first page.
            const qsizetype at = request.body.indexOf(cursorKey) + cursorKey.size();
            const qint64 cursor = request.body.mid(at, request.body.indexOf(',', at) - at).toLongLong();
            if (!request.body.contains("\"pull\":true"))
                return FakeResponse::json(200, emptyAnswer(cursor));
            // Pages are made on demand, so the server holds no copy of the history.
            QByteArray body("{\"cursor\":");
            // With count 10000, cursor 0 yields items 0 to 499 and the new cursor 500; cursor 9500
            // yields the last page, with hasMore false. A cursor already at the end gives an empty
            // page.
            const qint64 last = std::min<qint64>(cursor + pageSize, count);
            body += QByteArray::number(last) + ",\"changes\":[";
            for (qint64 i = cursor; i < last; ++i) {
                // Adding 10^15 makes every index exactly 16 digits, and those 16 ASCII bytes are
                // the UUID's 16 bytes. Ids are therefore distinct, and the same index gives the
                // same id whenever its page is requested.
                const QUuid id = QUuid::fromRfc4122(QByteArray::number(i + 1000000000000000LL).left(16));
                body += i == cursor ? "" : ",";
                body += "{\"entity\":\"transaction\",\"id\":\"" + id.toString(QUuid::WithoutBraces).toUtf8() +
                        "\",\"deleted\":false,\"updatedAt\":\"2025-01-01T00:00:00.000Z\",\"sequence\":" + QByteArray::number(i + 1) +
                        ",\"payload\":{\"amount\":" + QByteArray::number(double(i % 100000) / 100) +
                        ",\"date\":\"2024-06-01T10:00:00.000Z\",\"note\":\"\",\"categoryName\":\"Продукты\",\"categoryIcon\":\"cart.fill\","
                        "\"categoryEmoji\":\"\",\"categoryColorName\":\"auto\",\"isBalanceAdjustment\":false,\"kindRawValue\":\"expense\","
                        "\"currency\":\"RUB\"}}";
            }
            body += "],\"serverTime\":\"2025-01-01T00:00:00.000Z\",\"hasMore\":" + QByteArray(last < count ? "true" : "false") + "}";
            return FakeResponse::json(200, body);
        });
    });
    const QString name = QStringLiteral("bench-pull");
    for (auto _ : state) {
        state.PauseTiming();
        removeStore(name);
        auto container = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        auto client = signedInClient(server.address());
        // These ids are random and so match none of the pulled ones; the final count must still
        // equal the full history.
        for (int i = 0; i < 1000; ++i)
            client->deletionJournal().add(QStringLiteral("transaction"), QUuid::createUuid().toString(QUuid::WithoutBraces), Clock::now());
        // The journal's deletions must not be pushed here: the pull alone is measured.
        Preferences::standard().setInstant(client->pushKey(), Clock::now());
        state.ResumeTiming();

        runToEnd(client->sync(&container->mainContext()));

        // Counting the stored rows is a query of its own and must stay out of the measured time.
        state.PauseTiming();
        if (client->message() != QStringLiteral("Синхронизация завершена.") || container->mainContext().count<FinanceTransaction>() != count)
            state.SkipWithError(client->message().value_or(QStringLiteral("no message")).toUtf8().constData());
        state.ResumeTiming();
    }
    state.counters["changes_per_s"] = benchmark::Counter(double(count) * double(state.iterations()), benchmark::Counter::kIsRate);
    removeStore(name);
}
BENCHMARK(BM_PullApply)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
