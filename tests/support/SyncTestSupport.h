#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/AccountDocuments.h"

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <exception>
#include <optional>

// Runs a task to its end on a nested event loop and hands back its result or rethrows its
// exception (QCoro::waitFor would wait forever for a task that throws).
template <class T>
T runTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                result = true;
            } else {
                result = co_await task;
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    runner();
    if (!done) {
        QTimer::singleShot(std::chrono::seconds(60), &loop, [] { qFatal("A task did not finish within a minute."); });
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Lets the event loop run for a while, so that network traffic in flight is served.
inline void spinEventLoop(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// A session for `email` whose access token runs out `validFor` from now.
inline ServerSession makeSession(const QString& tag, std::chrono::seconds validFor, const QString& userID = QStringLiteral("user-1"),
                                 const QString& email = QStringLiteral("anna@example.com"))
{
    return ServerSession{QStringLiteral("access-") + tag, QStringLiteral("refresh-") + tag,
                         Clock::now() + validFor, ServerUser{userID, email}};
}
