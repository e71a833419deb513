/*
 * Holds one budget as a plain Data struct and gives the record store what it needs to read and
 * write it. Fields() ties stored names to the members of Data, entityDescription() builds the
 * shared description, and EntityAccess is let in to reach m directly. Other code reads through the
 * getters and changes values through setters that go through assign().
 */
#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// A spending limit for one expense category in one month, in the base currency.
class MonthlyBudget final : public Record {
public:
    // Tag that picks the constructor which fills nothing in, as opposed to the default one, which
    // makes a new UUID and reads the clock.
    struct Blank {};
    struct Data {
        QUuid id;
        QString categoryName;
        QString categoryIcon = QStringLiteral("circle.fill");
        QString categoryEmoji;
        double limit = 0;
        Instant monthStart{};
        Instant syncUpdatedAt{};
        OptionalUuidText syncID;
        std::optional<QByteArray> extraPayload;
    };

    // Each stored name is paired with its member here. The names "id" and "syncUpdatedAt" are
    // repeated in the list given to describeEntity, so a rename has to be made in both places.
    static auto fields()
    {
        return std::tuple{Field{"id", &Data::id},
                          Field{"categoryName", &Data::categoryName, true},
                          Field{"categoryIcon", &Data::categoryIcon, true},
                          Field{"categoryEmoji", &Data::categoryEmoji, true},
                          Field{"limit", &Data::limit},
                          Field{"monthStart", &Data::monthStart},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt},
                          Field{"syncID", &Data::syncID},
                          Field{"extraPayload", &Data::extraPayload}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    MonthlyBudget();
    // A record with every declared default and the given UUID.
    explicit MonthlyBudget(QUuid id);
    // Leaves Data as declared: a null UUID, empty texts apart from the icon, and a zero limit.
    explicit MonthlyBudget(Blank) {}
    MonthlyBudget(QUuid id, QString categoryName, QString categoryIcon, QString categoryEmoji, double limit, Instant monthStart,
                  Instant syncUpdatedAt);

    const QUuid& id() const { return m.id; }
    const QString& categoryName() const { return m.categoryName; }
    const QString& categoryIcon() const { return m.categoryIcon; }
    const QString& categoryEmoji() const { return m.categoryEmoji; }
    double limit() const { return m.limit; }
    Instant monthStart() const { return m.monthStart; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }
    std::optional<QString> syncID() const { return m.syncID.value(); }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }

    void setId(const QUuid& v) { assign(m.id, v); }
    void setCategoryName(const QString& v) { assign(m.categoryName, v); }
    void setCategoryIcon(const QString& v) { assign(m.categoryIcon, v); }
    void setCategoryEmoji(const QString& v) { assign(m.categoryEmoji, v); }
    void setLimit(double v) { assign(m.limit, v); }
    void setMonthStart(Instant v) { assign(m.monthStart, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }
    // The text is wrapped in OptionalUuidText before it is assigned, and syncID() unwraps it again
    // with value().
    void setSyncID(const std::optional<QString>& v) { assign(m.syncID, OptionalUuidText(v)); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }

    // The syncID when there is one, otherwise the upper-case UUID, so the result can change once a
    // syncID is set.
    QString wireID() const;

private:
    friend struct EntityAccess;
    Data m;
};
