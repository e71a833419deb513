/*
 * Fills new custom categories, describes their storage and converts them to the FinanceCategory
 * form that the built-in ones share.
 */
#include "Models/CustomCategory.h"

#include "Models/SyncFields.h"

const EntityDescription& CustomCategory::entityDescription()
{
    // The index on syncUpdatedAt,id orders records with equal stamps by id.
    static const EntityDescription description = describeEntity<CustomCategory>("CustomCategory", {"id", "createdAt", "syncUpdatedAt,id"});
    return description;
}

CustomCategory::CustomCategory() : CustomCategory(QUuid::createUuid()) {}

CustomCategory::CustomCategory(QUuid id)
{
    m.id = id;
    m.createdAt = Clock::now();
    // Copied rather than read from the clock again, so both stamps of a new record are equal.
    m.syncUpdatedAt = m.createdAt;
}

CustomCategory::CustomCategory(QUuid id, QString name, QString icon, QString emoji, QString colorName, TransactionKind kind,
                               Instant createdAt, Instant syncUpdatedAt)
{
    m.id = id;
    m.name = std::move(name);
    m.icon = std::move(icon);
    m.emoji = std::move(emoji);
    m.colorName = std::move(colorName);
    m.kindRawValue = TransactionKinds::rawValue(kind);
    m.createdAt = createdAt;
    m.syncUpdatedAt = syncUpdatedAt;
}

FinanceCategory CustomCategory::financeCategory() const
{
    // The prefix keeps this id from matching a built-in one such as "food", which
    // FinanceCategory::shownName relies on.
    return FinanceCategory{QStringLiteral("custom-") + m.id.toString(QUuid::WithoutBraces).toUpper(), m.name, m.icon, m.emoji, m.colorName};
}

QString CustomCategory::wireID() const { return wireIDOf(m.syncID.value(), m.id); }
