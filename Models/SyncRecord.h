#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

// A server record kept whole by entity name and record id: settings and entities the watch only stores.
class SyncRecord final : public Record {
public:
    struct Blank {};
    struct Data {
        QString entityName;
        QString recordID;
        QByteArray payload;
        Instant syncUpdatedAt{};
    };

    static auto fields()
    {
        return std::tuple{Field{"entityName", &Data::entityName, true}, Field{"recordID", &Data::recordID},
                          Field{"payload", &Data::payload}, Field{"syncUpdatedAt", &Data::syncUpdatedAt}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    SyncRecord();
    explicit SyncRecord(Blank) {}
    SyncRecord(QString entityName, QString recordID, QByteArray payload, Instant syncUpdatedAt);

    const QString& entityName() const { return m.entityName; }
    const QString& recordID() const { return m.recordID; }
    const QByteArray& payload() const { return m.payload; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }

    void setEntityName(const QString& v) { assign(m.entityName, v); }
    void setRecordID(const QString& v) { assign(m.recordID, v); }
    void setPayload(const QByteArray& v) { assign(m.payload, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }

    // The text member "value" of a JSON object payload; absent for anything else.
    std::optional<QString> stringValue() const;

    // The entities whose server changes are kept as generic records.
    static const QSet<QString>& storedEntities();

private:
    friend struct EntityAccess;
    Data m;
};
