#pragma once

#include "App/ScreenKit/ScreenEnvironment.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The one environment a screen's model or list follows: each change of its store, its currency
// context or its sync client runs the matching handler while the owner lives. Following another
// environment lets go of the one before.
class EnvironmentFollower {
public:
    struct Handlers {
        std::function<void()> storeChanged;
        std::function<void()> currencyContextChanged;
        std::function<void()> accountChanged;
    };

    EnvironmentFollower(QObject* owner, Handlers handlers);
    EnvironmentFollower(const EnvironmentFollower&) = delete;
    EnvironmentFollower& operator=(const EnvironmentFollower&) = delete;

    ScreenEnvironment* environment() const { return m_environment; }
    // False, with nothing done, when `environment` is the one followed already.
    bool follow(ScreenEnvironment* environment);

private:
    QObject* m_owner;
    Handlers m_handlers;
    QPointer<ScreenEnvironment> m_environment;
    QList<QMetaObject::Connection> m_connections;
};
