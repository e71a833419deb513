/*
 * Checks that PeriodicSync syncs at once when started, again after each pause, and not after it is
 * stopped or destroyed. The tests replace the pause with FakePauses, which must be set before
 * setRunning(true), and end each pause by hand, so no test waits two minutes.
 */
#include "App/ScreenKit/PeriodicSync.h"

#include <QCoreApplication>
#include <QCoroSignal>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stands in for the network: a sync run that lasts until the test ends it.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // A signal in a .cpp file needs the moc include at the end of this file.
    void opened();
};

// The pauses the loop asked for; the test decides when each one is over.
struct FakePauses {
    std::vector<std::chrono::milliseconds> lengths;
    std::vector<std::function<void()>> resumers;

    // The returned function keeps a pointer to this object, which therefore has to outlive the
    // loop.
    PeriodicSync::PauseStarter starter()
    {
        return [this](std::chrono::milliseconds length, std::function<void()> resume) {
            lengths.push_back(length);
            resumers.push_back(std::move(resume));
        };
    }
    // Ends the latest pause; at least one must have been asked for.
    void elapse() { resumers.back()(); }
};

// Finishes without suspending, so the loop reaches its next pause before setRunning() or elapse()
// returns.
QCoro::Task<> done() { co_return; }

class PeriodicSyncTest : public ::testing::Test {
protected:
    std::unique_ptr<PeriodicSync> makeLoop()
    {
        auto loop = std::make_unique<PeriodicSync>([this]() -> QCoro::Task<> {
            ++runs;
            return done();
        });
        loop->setPauseForTesting(pauses.starter());
        return loop;
    }

    int runs = 0;
    FakePauses pauses;
};

TEST_F(PeriodicSyncTest, SyncsAtOnceAndThenAfterEveryTwoMinutePause)
{
    auto loop = makeLoop();

    loop->setRunning(true);
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(pauses.lengths.size(), 1u);
    EXPECT_EQ(pauses.lengths[0], std::chrono::milliseconds(120000));

    pauses.elapse();
    EXPECT_EQ(runs, 2);
    pauses.elapse();
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(pauses.lengths.size(), 3u);
}

TEST_F(PeriodicSyncTest, StoppingEndsThePauseAndNothingFollows)
{
    auto loop = makeLoop();
    loop->setRunning(true);

    loop->setRunning(false);
    // The pause that stopping cut short reports its end too late to matter.
    pauses.resumers.front()();

    EXPECT_EQ(runs, 1);
    EXPECT_EQ(pauses.lengths.size(), 1u);
    EXPECT_FALSE(loop->isRunning());
}

TEST_F(PeriodicSyncTest, ShowingAgainSyncsAtOnceAndTheOldPeriodStaysOver)
{
    auto loop = makeLoop();
    loop->setRunning(true);
    loop->setRunning(false);

    loop->setRunning(true);
    EXPECT_EQ(runs, 2);
    // front() belongs to the period that was stopped and must do nothing; elapse() then ends the
    // pause of the new one.
    pauses.resumers.front()();
    EXPECT_EQ(runs, 2);
    pauses.elapse();
    EXPECT_EQ(runs, 3);
}

TEST_F(PeriodicSyncTest, ARunUnderWayFinishesButNothingFollowsItAfterStop)
{
    Gate network;
    int started = 0;
    int finished = 0;
    auto loop = std::make_unique<PeriodicSync>([&]() -> QCoro::Task<> {
        ++started;
        // The coroutine gets its pointers as parameters, which are copied into its frame. Captures
        // would die with this temporary lambda while the run is still suspended.
        return [](Gate* gate, int* finished) -> QCoro::Task<> {
            co_await qCoro(gate, &Gate::opened);
            ++*finished;
        }(&network, &finished);
    });
    loop->setPauseForTesting(pauses.starter());

    loop->setRunning(true);
    loop->setRunning(false);
    // The screen is gone before the run ends.
    loop.reset();
    Q_EMIT network.opened();
    QCoreApplication::processEvents();

    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(pauses.lengths.empty());
}

// No fake pause is set here, so the loop is destroyed while its own timer is pending.
TEST(PeriodicSyncTimer, GoingAwayDuringTheRealPauseEndsTheLoop)
{
    int runs = 0;
    auto loop = std::make_unique<PeriodicSync>([&]() -> QCoro::Task<> {
        ++runs;
        return done();
    });

    loop->setRunning(true);
    loop.reset();

    EXPECT_EQ(runs, 1);
}

} // namespace

#include "PeriodicSyncTest.moc"
