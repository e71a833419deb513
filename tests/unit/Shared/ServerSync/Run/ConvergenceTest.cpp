/*
 * Simulates two devices that share one account, making random edits, deletions and syncs against a
 * fake server, and checks that both end with the same records as the server. Each device has its
 * own preferences, journal, record store and client, but the standard preferences are global, so
 * they must be switched to a device before anything is done on it. The clock is simulated and a
 * seeded generator makes every choice, so a failing seed can be run again. After the random steps
 * each device syncs twice, then the contents are compared and the deletion journals must have
 * nothing pending.
 */
#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/SyncTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <tuple>

using namespace std::chrono_literals;

namespace {

// One watch of the same account: its own preferences (and so its own journal and cursors), store and client.
struct Device {
    // The address and session are stored before the client is created, because it restores them at
    // start. A session of 240 hours far outlasts the simulated run, where 40 steps of at most 3
    // seconds make two minutes.
    Device(const QString& path, const QString& address) : prefs(path)
    {
        Preferences::setStandardForTesting(&prefs);
        prefs.setString(ServerAccountStore::serverKey, address);
        keychain->add(KeychainStore::service, ServerAccountStore::sessionKey, ServerCoding::encode(makeSession(QStringLiteral("a"), 240h)));
        client = std::make_unique<ServerAccountStore>(prefs, keychain);
    }

    // Declared before the client, which was built on them: members are destroyed in reverse, so
    // the client goes first.
    Preferences prefs;
    std::shared_ptr<KeychainInMemory> keychain = std::make_shared<KeychainInMemory>();
    std::shared_ptr<RecordContainer> container = makeMemoryStore();
    std::unique_ptr<ServerAccountStore> client;
    RecordContext& context() { return container->mainContext(); }
};

using TransactionState = std::tuple<double, QString, QString, QString, qint64>;
using CategoryState = std::tuple<QString, QString, QString, QString, qint64>;
using BudgetState = std::tuple<QString, double, qint64>;

// Holds what the user would see, keyed by record id, so the order of records does not matter. Sync
// times are left out of the comparison.
struct Snapshot {
    std::map<QString, TransactionState> transactions;
    std::map<QString, CategoryState> categories;
    std::map<QString, BudgetState> budgets;
    bool operator==(const Snapshot&) const = default;
};

// QUuid writes lower-case hex digits. The server side below lowers its ids as well, or equal
// records would land under different keys.
QString key(const QUuid& id) { return id.toString(QUuid::WithoutBraces); }

Snapshot snapshotOf(RecordContext& context)
{
    Snapshot s;
    for (const auto& t : context.fetch(FetchDescriptor<FinanceTransaction>{}))
        s.transactions[key(t->id())] = {t->amount(), t->note(), t->categoryName(), t->kindRawValue(), Instants::toMicros(t->date())};
    for (const auto& c : context.fetch(FetchDescriptor<CustomCategory>{}))
        s.categories[key(c->id())] = {c->name(), c->icon(), c->emoji(), c->kindRawValue(), Instants::toMicros(c->createdAt())};
    for (const auto& b : context.fetch(FetchDescriptor<MonthlyBudget>{}))
        s.budgets[key(b->id())] = {b->categoryName(), b->limit(), Instants::toMicros(b->monthStart())};
    return s;
}

// The server's winning state, in the same terms.
Snapshot snapshotOf(const FakeSyncServer& server)
{
    Snapshot s;
    for (const SyncChange& change : server.records()) {
        // The server keeps a deleted record as a marker, while a device no longer has it, so
        // markers are left out of the comparison.
        if (change.deleted || !change.payload)
            continue;
        const QString id = change.id.toLower();
        if (change.entity == u"transaction") {
            const auto t = ServerCoding::decode<TransactionPayload>(*change.payload);
            s.transactions[id] = {t.amount, t.note, t.categoryName, t.kindRawValue, Instants::toMicros(t.date)};
        } else if (change.entity == u"category") {
            const auto c = ServerCoding::decode<CategoryPayload>(*change.payload);
            s.categories[id] = {c.name, c.icon, c.emoji, c.kindRawValue, Instants::toMicros(c.createdAt)};
        } else if (change.entity == u"budget") {
            const auto b = ServerCoding::decode<BudgetPayload>(*change.payload);
            s.budgets[id] = {b.categoryName, b.limit, Instants::toMicros(b.monthStart)};
        }
    }
    return s;
}

// One generator drives both devices and all values. Adding, dropping or reordering a draw changes
// the whole run that follows, so a seed reported earlier would then mean another sequence.
class Simulation {
public:
    Simulation(unsigned seed, FakeTalliskServer& http) : m_random(seed)
    {
        for (int i = 0; i < 2; ++i)
            m_devices.push_back(std::make_unique<Device>(m_dir.filePath(QStringLiteral("prefs-%1.sqlite").arg(i)), http.address()));
    }
    // Runs before the members are destroyed, so the global pointer never refers to a device's
    // preferences that are already gone.
    ~Simulation() { Preferences::setStandardForTesting(nullptr); }

    void step()
    {
        // Moves on by 1 to 3000 ms. Never standing still gives each step a later time than the one
        // before, so edits in different steps do not tie.
        Clock::advanceForTesting(std::chrono::milliseconds(1 + m_random() % 3000));
        Device& device = *m_devices[m_random() % 2];
        Preferences::setStandardForTesting(&device.prefs);
        // The bounds are cumulative percentages: 20 for a sync, then 25, 15 and 8 for creating,
        // editing and deleting a transaction, 8, 6 and 4 for a category, and 7, 4 and 3 for a
        // budget.
        const unsigned roll = m_random() % 100;
        if (roll < 20)
            sync(device);
        else if (roll < 45)
            create<FinanceTransaction>(device);
        else if (roll < 60)
            edit<FinanceTransaction>(device);
        else if (roll < 68)
            remove<FinanceTransaction>(device, QStringLiteral("transaction"));
        else if (roll < 76)
            create<CustomCategory>(device);
        else if (roll < 82)
            edit<CustomCategory>(device);
        else if (roll < 86)
            remove<CustomCategory>(device, QStringLiteral("category"));
        else if (roll < 93)
            create<MonthlyBudget>(device);
        else if (roll < 97)
            edit<MonthlyBudget>(device);
        else
            remove<MonthlyBudget>(device, QStringLiteral("budget"));
    }

    // One round is not enough. The first device syncs before the second has pushed its last
    // changes, so it can receive them only in the second round.
    void syncAllTwice()
    {
        for (int round = 0; round < 2; ++round)
            for (auto& device : m_devices) {
                Clock::advanceForTesting(1s);
                sync(*device);
            }
    }

    Device& device(int i) { return *m_devices[size_t(i)]; }

private:
    void sync(Device& device)
    {
        // Needed here as well as in step(), because syncAllTwice() moves from one device to the
        // other without switching.
        Preferences::setStandardForTesting(&device.prefs);
        runTask(device.client->sync(&device.context()));
        // A fatal assertion returns from this function only. The test body therefore asks
        // HasFatalFailure() before going on.
        ASSERT_EQ(device.client->message(), QStringLiteral("Синхронизация завершена."));
    }

    // With only five words, both devices often pick the same names, so records with equal names
    // but different ids come up regularly.
    QString word() { return QStringList{"Кофе", "Такси", "Аренда", "Обед", "Книги"}.at(int(m_random() % 5)); }

    void fill(FinanceTransaction& t)
    {
        // Gives 0.00 to 999.99 in steps of a hundredth, so 12345 becomes 123.45.
        t.setAmount(double(m_random() % 100000) / 100);
        t.setNote(word());
        t.setCategoryName(word());
        t.setKind(m_random() % 4 ? TransactionKind::expense : TransactionKind::income);
        t.setDate(Clock::now() - std::chrono::hours(m_random() % 1000));
    }
    void fill(CustomCategory& c)
    {
        c.setName(word());
        c.setEmoji(m_random() % 2 ? QStringLiteral("☕") : QString());
        c.setKind(m_random() % 3 ? TransactionKind::expense : TransactionKind::income);
    }
    void fill(MonthlyBudget& b)
    {
        b.setCategoryName(word());
        b.setLimit(double(m_random() % 10000));
    }

    template <class R>
    void create(Device& device)
    {
        auto record = std::make_shared<R>();
        fill(*record);
        record->setSyncID(key(record->id()));
        record->setSyncUpdatedAt(Clock::now());
        device.context().insert(record);
    }

    template <class R>
    std::shared_ptr<R> pick(Device& device)
    {
        // Sorting by sync time gives the list a repeatable order, so the same draw picks the same
        // record when a seed is run again. With no records nothing is drawn.
        auto all = device.context().fetch(FetchDescriptor<R>{{}, {{"syncUpdatedAt", true}}});
        return all.empty() ? nullptr : all[m_random() % all.size()];
    }

    template <class R>
    void edit(Device& device)
    {
        // With no record of this type on the device the step does nothing.
        if (auto record = pick<R>(device)) {
            fill(*record);
            record->setSyncUpdatedAt(Clock::now());
        }
    }

    template <class R>
    void remove(Device& device, const QString& entity)
    {
        // The deletion is journaled first, and the record goes only if that succeeded. The other
        // way round, a failed write would leave the server holding a record that nothing asks it
        // to delete.
        if (auto record = pick<R>(device); record && device.client->deletionJournal().add(entity, record->wireID(), Clock::now()))
            device.context().remove(record);
    }

    QTemporaryDir m_dir;
    std::mt19937 m_random;
    std::vector<std::unique_ptr<Device>> m_devices;
};

int seedsPerCase()
{
    const QByteArray configured = qgetenv("TALLISK_CONVERGENCE_SEEDS");
    // Unset means 25. Text that is no number converts to 0 and, like zero or a negative number, is
    // raised to 1, so a case always runs at least one seed.
    return configured.isEmpty() ? 25 : std::max(1, configured.toInt());
}

// Seed block, and whether the server also forwards the writes that lost.
class ConvergenceTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void TearDown() override
    {
        Clock::setNowForTesting(std::nullopt);
        Preferences::setStandardForTesting(nullptr);
        HttpClient::clearConnectionCache();
        spinEventLoop(10ms);
    }
};

TEST_P(ConvergenceTest, TwoWatchesAgreeAfterRandomEditsAndSyncs)
{
    const auto [block, forwarding] = GetParam();
    for (int n = 0; n < seedsPerCase(); ++n) {
        // Block 3 with n = 7 gives seed 300007. Blocks do not overlap as long as fewer than 100001
        // seeds are run in each.
        const unsigned seed = unsigned(block * 100000 + n);
        // Every seed starts from the same instant, so its times do not depend on the seeds run
        // before it or on the real clock.
        Clock::setNowForTesting(Instants::fromMillis(1'760'000'000'000));
        FakeTalliskServer http;
        FakeSyncServer server(http);
        server.pageSize = 7; // small pages, so pulls page often
        server.forwardsLosingWrites = forwarding;
        Simulation simulation(seed, http);
        for (int i = 0; i < 40 && !HasFatalFailure(); ++i)
            simulation.step();
        simulation.syncAllTwice();
        // Names the seed, since the assertion that failed inside the simulation does not know it.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "seed " << seed;
            return;
        }

        const Snapshot a = snapshotOf(simulation.device(0).context());
        const Snapshot b = snapshotOf(simulation.device(1).context());
        ASSERT_TRUE(a == b) << "seed " << seed << ": " << a.transactions.size() << "/" << b.transactions.size() << " operations, "
                            << a.categories.size() << "/" << b.categories.size() << " categories, " << a.budgets.size() << "/"
                            << b.budgets.size() << " budgets";
        // Agreement between the devices is not enough: both could have lost the same change, so
        // their contents are also compared with the server's.
        const Snapshot winning = snapshotOf(server);
        ASSERT_TRUE(a == winning) << "seed " << seed << ": the watches hold " << a.transactions.size() << " operations, "
                                  << a.categories.size() << " categories, " << a.budgets.size() << " budgets; the server "
                                  << winning.transactions.size() << ", " << winning.categories.size() << ", " << winning.budgets.size();
        for (int i = 0; i < 2; ++i) {
            // A page of one entry is enough to show that something is pending. The bound is the
            // current simulated time, which no journaled deletion is later than.
            EXPECT_TRUE(simulation.device(i).client->deletionJournal().page(Clock::now(), 0, 1).empty()) << "seed " << seed << ": deletions still pending";
        }
    }
}

// Eight blocks, each with and without forwarding, make 16 cases, or 400 simulations at the default
// of 25 seeds.
INSTANTIATE_TEST_SUITE_P(Seeds, ConvergenceTest, ::testing::Combine(::testing::Range(0, 8), ::testing::Bool()),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "_forwarding" : "_winnersOnly");
                         });

} // namespace
