#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QString>
#include <QUuid>

// A deletion the sync client applied or made, remembered in the ledger store (see SyncTombstones).
// The stored property `entity` is read as entityName(), since entity() names the record type.
class SyncTombstone final : public Record {
public:
    struct Blank {};
    struct Data {
        QUuid id;
        QString entity;
        QString recordID;
        Instant updatedAt{};
    };

    static auto fields()
    {
        return std::tuple{Field{"id", &Data::id}, Field{"entity", &Data::entity}, Field{"recordID", &Data::recordID},
                          Field{"updatedAt", &Data::updatedAt}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    SyncTombstone();
    explicit SyncTombstone(Blank) {}
    SyncTombstone(QString entity, QString recordID, Instant updatedAt);

    const QUuid& id() const { return m.id; }
    const QString& entityName() const { return m.entity; }
    const QString& recordID() const { return m.recordID; }
    Instant updatedAt() const { return m.updatedAt; }

    void setEntityName(const QString& v) { assign(m.entity, v); }
    void setRecordID(const QString& v) { assign(m.recordID, v); }
    void setUpdatedAt(Instant v) { assign(m.updatedAt, v); }

private:
    friend struct EntityAccess;
    Data m;
};
