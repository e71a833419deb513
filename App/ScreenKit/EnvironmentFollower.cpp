/*
 * Moves a set of three handlers from one environment to the next, keeping the connections so they
 * can be cut again.
 */
#include "App/ScreenKit/EnvironmentFollower.h"

#include <utility>

EnvironmentFollower::EnvironmentFollower(QObject* owner, Handlers handlers) : m_owner(owner), m_handlers(std::move(handlers)) {}

bool EnvironmentFollower::follow(ScreenEnvironment* environment)
{
    // The held pointer turns null once its environment is destroyed, so following null after that
    // returns false.
    if (environment == m_environment)
        return false;
    for (const auto& connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_environment = environment;
    if (environment) {
        // The owner is the connection's context object, so its destruction ends the connection
        // too.
        m_connections.append(QObject::connect(environment, &ScreenEnvironment::storeChanged, m_owner, m_handlers.storeChanged));
        m_connections.append(
            QObject::connect(environment, &ScreenEnvironment::currencyContextChanged, m_owner, m_handlers.currencyContextChanged));
        m_connections.append(QObject::connect(environment, &ScreenEnvironment::accountChanged, m_owner, m_handlers.accountChanged));
    }
    return true;
}
