/*
 * Gives budget tests one fixed surrounding, with short ways to fill a store and show it to a
 * model. A test usually adds budgets first and then calls attach, which puts the store, the
 * currency context and an optional account into the environment and hands that to the model. Dates
 * made by at() use the same zone that SetUp gives the calendar, so both sides agree on where a
 * month begins.
 */
#pragma once

#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Calendar.h"
#include "Platform/DeviceLocale.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QDateTime>
#include <QTimeZone>

// The budgets screens' surroundings: Moscow time and a Russian locale, now at noon on 17 May 2024.
class BudgetScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        DeviceLocale::setForTesting(QStringLiteral("ru_RU"));
        Calendar::setTimeZoneForTesting(zone());
        Clock::setNowForTesting(at(2024, 5, 17, 12));
        provider.setStore(store.get());
    }
    void TearDown() override
    {
        // The locale and zone are set through static calls, so left in place they would reach
        // tests that run later in the same process.
        DeviceLocale::setForTesting(std::nullopt);
        Calendar::setTimeZoneForTesting(std::nullopt);
        ScreenTest::TearDown();
    }

    static QTimeZone zone() { return QTimeZone("Europe/Moscow"); }
    // Local wall time, not UTC: at(2024, 5, 1) is 21:00 UTC on 30 April, as Moscow is three hours
    // ahead.
    static Instant at(int year, int month, int day, int hour = 0)
    {
        return Instants::fromMillis(QDateTime(QDate(year, month, day), QTime(hour, 0), zone()).toMSecsSinceEpoch());
    }

    // Hands the model this store, the currency context and the client, as its screen would.
    void attach(ScreenModel& model, ServerAccountStore* client = nullptr)
    {
        finishEventLoopTurn();
        environment.setStore(store.get());
        environment.setCurrencyContext(&provider);
        environment.setAccount(client);
        model.setEnvironment(&environment);
    }

    std::shared_ptr<MonthlyBudget> addBudget(const QString& name, double limit, Instant monthStart = at(2024, 5, 1),
                                             Instant updatedAt = Instants::fromSeconds(1714000000), const QString& emoji = QString())
    {
        auto budget = std::make_shared<MonthlyBudget>(QUuid::createUuid(), name, QStringLiteral("cart.fill"), emoji, limit,
                                                      monthStart, updatedAt);
        // The sync id is the budget's own id in lower case without braces.
        budget->setSyncID(budget->id().toString(QUuid::WithoutBraces).toLower());
        context().insert(budget);
        return budget;
    }

    std::vector<std::shared_ptr<MonthlyBudget>> budgets()
    {
        finishEventLoopTurn();
        return context().fetch(FetchDescriptor<MonthlyBudget>{});
    }

    CurrencyContextProvider provider;
};
