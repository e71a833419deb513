/*
 * Puts ready-made categories and monthly budgets into the test store and hands back the same
 * objects, so a test can change them or compare them with what a screen shows later.
 */
#pragma once

#include "Models/CustomCategory.h"
#include "Models/MonthlyBudget.h"
#include "tests/unit/App/AppTestSupport.h"

#include <QUuid>

// A store with custom categories, budgets and operations, as the category screens find it.
class CategoryScreensTest : public ScreenTest {
protected:
    std::shared_ptr<CustomCategory> addCategory(const QString& name, Instant createdAt, const QString& emoji = QString(),
                                                TransactionKind kind = TransactionKind::expense)
    {
        const QUuid id = QUuid::createUuid();
        auto category = std::make_shared<CustomCategory>(id, name, QStringLiteral("leaf.fill"), emoji, QStringLiteral("mint"), kind,
                                                         createdAt, Instants::fromSeconds(1700000000));
        // The sync ID is the record's own UUID in lower case without braces, so the two can be
        // matched.
        category->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
        context().insert(category);
        return category;
    }

    std::shared_ptr<MonthlyBudget> addBudget(const QString& category, Instant month)
    {
        const QUuid id = QUuid::createUuid();
        auto budget = std::make_shared<MonthlyBudget>(id, category, QStringLiteral("leaf.fill"), QString(), 5000, month,
                                                      Instants::fromSeconds(1700000000));
        budget->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
        context().insert(budget);
        return budget;
    }

    template <class T>
    std::vector<std::shared_ptr<T>> all()
    {
        // Lets queued work finish before the fetch, so that changes just made by a screen are
        // seen.
        finishEventLoopTurn();
        return context().fetch(FetchDescriptor<T>{});
    }

    // Steps of 31 days from 1 January 2024 UTC, not calendar months: 1 gives 1 February, but 2
    // gives 3 March.
    static Instant month(int n) { return Instants::fromSeconds(1704067200 + std::int64_t(n) * 31 * 86400); }
};
