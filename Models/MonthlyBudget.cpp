/*
 * Builds budget records and describes their stored form. The constructors do not touch syncID or
 * extraPayload, which stay at the defaults declared in Data.
 */
#include "Models/MonthlyBudget.h"

#include "Models/SyncFields.h"

const EntityDescription& MonthlyBudget::entityDescription()
{
    static const EntityDescription description = describeEntity<MonthlyBudget>("MonthlyBudget", {"id", "syncUpdatedAt,id"});
    return description;
}

MonthlyBudget::MonthlyBudget() : MonthlyBudget(QUuid::createUuid()) {}

MonthlyBudget::MonthlyBudget(QUuid id)
{
    m.id = id;
    m.monthStart = Clock::now();
    // Copied from monthStart instead of reading the clock again, so both fields hold exactly the
    // same instant.
    m.syncUpdatedAt = m.monthStart;
}

MonthlyBudget::MonthlyBudget(QUuid id, QString categoryName, QString categoryIcon, QString categoryEmoji, double limit,
                             Instant monthStart, Instant syncUpdatedAt)
{
    m.id = id;
    m.categoryName = std::move(categoryName);
    m.categoryIcon = std::move(categoryIcon);
    m.categoryEmoji = std::move(categoryEmoji);
    m.limit = limit;
    m.monthStart = monthStart;
    m.syncUpdatedAt = syncUpdatedAt;
}

QString MonthlyBudget::wireID() const { return wireIDOf(m.syncID.value(), m.id); }
