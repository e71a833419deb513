#pragma once

#include <QObject>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// Runs a sync at once and then after every pause of `interval`, while it is started. Stopping ends
// a pause early; a run in progress is never interrupted, but nothing follows it. Starting again
// begins with an immediate sync. Everything runs on the main thread.
class PeriodicSync : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds interval{std::chrono::seconds(120)};

    using SyncAction = std::function<QCoro::Task<>()>;
    // Arms one pause of the given length; the loop goes on when `resume` is called, once. Stop
    // calls it early. The default is a timer.
    using PauseStarter = std::function<void(std::chrono::milliseconds, std::function<void()> resume)>;

    explicit PeriodicSync(SyncAction action, QObject* parent = nullptr);
    ~PeriodicSync() override;

    void setRunning(bool running);
    bool isRunning() const;

    void setPauseForTesting(PauseStarter starter) { m_pauseStarter = std::move(starter); }

    // One started period; shared with its coroutine.
    struct Loop;

private:
    static QCoro::Task<> run(std::shared_ptr<Loop> loop);

    SyncAction m_action;
    PauseStarter m_pauseStarter;
    std::shared_ptr<Loop> m_loop;
};
