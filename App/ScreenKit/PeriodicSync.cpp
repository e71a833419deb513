#include "App/ScreenKit/PeriodicSync.h"

#include <QTimer>

#include <coroutine>

// One started period. The coroutine holds it, so it outlives the owner when a run is still under
// way as the screen goes away.
struct PeriodicSync::Loop {
    PeriodicSync::SyncAction action;
    PeriodicSync::PauseStarter pauseStarter;
    bool cancelled = false;
    // The suspended loop while it pauses, and whether the current pause is over.
    std::coroutine_handle<> waiting;
    bool pauseOver = false;
    std::unique_ptr<QTimer> timer;

    void endPause()
    {
        if (pauseOver)
            return;
        pauseOver = true;
        if (timer)
            timer->stop();
        if (auto handle = std::exchange(waiting, nullptr))
            handle.resume();
    }
};

namespace {

// Holds a plain pointer: the coroutine frame owns the loop, and g++ 12 destroys an awaited
// temporary twice, which an owning member would not survive.
struct PauseAwaiter {
    PeriodicSync::Loop* loop;
    bool await_ready() const noexcept { return loop->pauseOver; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { loop->waiting = handle; }
    void await_resume() const noexcept {}
};

} // namespace

PeriodicSync::PeriodicSync(SyncAction action, QObject* parent) : QObject(parent), m_action(std::move(action)) {}

PeriodicSync::~PeriodicSync() { setRunning(false); }

bool PeriodicSync::isRunning() const { return m_loop != nullptr; }

void PeriodicSync::setRunning(bool running)
{
    if (running == isRunning())
        return;
    if (!running) {
        std::shared_ptr<Loop> loop = std::exchange(m_loop, nullptr);
        loop->cancelled = true;
        loop->endPause();
        return;
    }
    m_loop = std::make_shared<Loop>();
    m_loop->action = m_action;
    m_loop->pauseStarter = m_pauseStarter;
    run(m_loop);
}

QCoro::Task<> PeriodicSync::run(std::shared_ptr<Loop> loop)
{
    while (!loop->cancelled) {
        // The outcome of a run shows in the sync client's own state, not here.
        co_await loop->action();
        if (loop->cancelled)
            break;
        loop->pauseOver = false;
        const std::weak_ptr<Loop> weak = loop;
        auto resume = [weak] {
            if (auto alive = weak.lock())
                alive->endPause();
        };
        if (loop->pauseStarter) {
            loop->pauseStarter(interval, resume);
        } else {
            // One timer for the whole period: the loop goes on from inside its timeout signal and
            // starts it again there, so it must not be replaced while it emits.
            if (!loop->timer) {
                loop->timer = std::make_unique<QTimer>();
                loop->timer->setSingleShot(true);
                QObject::connect(loop->timer.get(), &QTimer::timeout, resume);
            }
            loop->timer->start(interval);
        }
        co_await PauseAwaiter{loop.get()};
    }
}
