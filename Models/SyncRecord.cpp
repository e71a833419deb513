/*
 * Describes and builds the generic server records, and reads a text setting out of their raw JSON
 * payload. The payload is kept as bytes and is parsed again on each call of stringValue().
 */
#include "Models/SyncRecord.h"

#include <QJsonDocument>
#include <QJsonObject>

const EntityDescription& SyncRecord::entityDescription()
{
    static const EntityDescription description =
        describeEntity<SyncRecord>("SyncRecord", {"entityName,recordID", "syncUpdatedAt"});
    return description;
}

SyncRecord::SyncRecord() { m.syncUpdatedAt = Clock::now(); }

SyncRecord::SyncRecord(QString entityName, QString recordID, QByteArray payload, Instant syncUpdatedAt)
{
    m.entityName = std::move(entityName);
    m.recordID = std::move(recordID);
    m.payload = std::move(payload);
    m.syncUpdatedAt = syncUpdatedAt;
}

std::optional<QString> SyncRecord::stringValue() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(m.payload, &error);
    // A top-level array parses without error, so the object test is needed as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // A missing member comes back as an undefined value and fails the string test like a number
    // does: {"value": 5} gives nothing, while {"value": ""} gives an empty text that is present.
    const QJsonValue value = document.object().value(QLatin1String("value"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

const QSet<QString>& SyncRecord::storedEntities()
{
    static const QSet<QString> names{QStringLiteral("recurring"), QStringLiteral("goal"), QStringLiteral("debt"),
                                     QStringLiteral("attachment"), QStringLiteral("setting")};
    return names;
}
