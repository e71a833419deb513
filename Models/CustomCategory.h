/*
 * Keeps a custom category as a storable record whose values all sit in one Data struct. fields()
 * ties the members of that struct to their stored names, and entityDescription() gives the
 * description built for the record type. Getters read Data directly, while setters hand the member
 * and the new value to assign. The constructors write to Data without assign.
 */
#pragma once

#include "Models/FinanceCategory.h"
#include "Models/TransactionKind.h"
#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// A category the user made on the watch.
class CustomCategory final : public Record {
public:
    // Tag for the constructor that keeps the declared defaults: the id stays null and both times
    // stay at Instant{}. The default constructor instead creates a UUID and reads the clock.
    struct Blank {};
    struct Data {
        QUuid id;
        QString name;
        QString icon = QStringLiteral("star.fill");
        QString emoji;
        // Also the colour FinanceCategory::color falls back to, so the default looks the same as
        // an unknown name.
        QString colorName = QStringLiteral("indigo");
        QString kindRawValue = QStringLiteral("expense");
        Instant createdAt{};
        Instant syncUpdatedAt{};
        OptionalUuidText syncID;
        std::optional<QByteArray> extraPayload;
    };

    // A member added to Data needs a Field here to be listed. The names are also used in the index
    // strings of entityDescription(), so rename them together.
    static auto fields()
    {
        return std::tuple{Field{"id", &Data::id},
                          Field{"name", &Data::name},
                          Field{"icon", &Data::icon, true},
                          Field{"emoji", &Data::emoji, true},
                          Field{"colorName", &Data::colorName, true},
                          Field{"kindRawValue", &Data::kindRawValue, true},
                          Field{"createdAt", &Data::createdAt},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt},
                          Field{"syncID", &Data::syncID},
                          Field{"extraPayload", &Data::extraPayload}};
    }
    static const EntityDescription& entityDescription();
    // Gives the same object as the static function, but can be called through a Record reference.
    const EntityDescription& entity() const override { return entityDescription(); }

    CustomCategory();
    // A record with every declared default and the given UUID.
    explicit CustomCategory(QUuid id);
    explicit CustomCategory(Blank) {}
    CustomCategory(QUuid id, QString name, QString icon, QString emoji, QString colorName, TransactionKind kind,
                   Instant createdAt, Instant syncUpdatedAt);

    const QUuid& id() const { return m.id; }
    const QString& name() const { return m.name; }
    const QString& icon() const { return m.icon; }
    const QString& emoji() const { return m.emoji; }
    const QString& colorName() const { return m.colorName; }
    const QString& kindRawValue() const { return m.kindRawValue; }
    Instant createdAt() const { return m.createdAt; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }
    std::optional<QString> syncID() const { return m.syncID.value(); }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }

    void setId(const QUuid& v) { assign(m.id, v); }
    void setName(const QString& v) { assign(m.name, v); }
    void setIcon(const QString& v) { assign(m.icon, v); }
    void setEmoji(const QString& v) { assign(m.emoji, v); }
    void setColorName(const QString& v) { assign(m.colorName, v); }
    void setKindRawValue(const QString& v) { assign(m.kindRawValue, v); }
    void setCreatedAt(Instant v) { assign(m.createdAt, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }
    // Wraps the text first, so what assign receives has the member's own type; syncID() unwraps it
    // again with value().
    void setSyncID(const std::optional<QString>& v) { assign(m.syncID, OptionalUuidText(v)); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }

    TransactionKind kind() const { return TransactionKinds::fromStored(m.kindRawValue); }
    // Goes through the raw setter, so a change of kind takes the same assign path as a change of
    // text.
    void setKind(TransactionKind kind) { setKindRawValue(TransactionKinds::rawValue(kind)); }
    // The category as the pickers show it; its id is "custom-" and the upper-case UUID.
    FinanceCategory financeCategory() const;
    QString wireID() const;

private:
    friend struct EntityAccess;
    Data m;
};
