#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"

using namespace WireFields;

SyncChange SyncChange::fromJson(const WireJson& json)
{
    expectObject(json, "a change");
    SyncChange change{required<QString>(json, "entity"),  required<QString>(json, "id"),
                      required<bool>(json, "deleted"),     required<Instant>(json, "updatedAt"),
                      optional<qint64>(json, "version"),   optional<qint64>(json, "sequence"),
                      std::nullopt};
    const auto payload = json.find("payload");
    if (payload != json.end())
        change.payload = ServerCoding::wireText(*payload);
    return change;
}

WireJson SyncChange::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "entity", entity);
    put(json, "id", id);
    put(json, "deleted", deleted);
    put(json, "updatedAt", updatedAt);
    put(json, "version", version);
    put(json, "sequence", sequence);
    if (payload) {
        try {
            json["payload"] = ServerCoding::decodeValue(*payload).toJson();
        } catch (const DecodingError&) {
            throw EncodingError("The payload of a change is not valid JSON.");
        }
    }
    return json;
}

SyncRequest SyncRequest::fromJson(const WireJson& json)
{
    expectObject(json, "a sync request");
    return {required<qint64>(json, "cursor"), required<QString>(json, "deviceId"),
            requiredArray<SyncChange>(json, "changes"), required<bool>(json, "pull")};
}

WireJson SyncRequest::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "cursor", cursor);
    put(json, "deviceId", deviceId);
    put(json, "changes", changes);
    put(json, "pull", pull);
    return json;
}

SyncResponse SyncResponse::fromJson(const WireJson& json)
{
    expectObject(json, "a sync response");
    return {required<qint64>(json, "cursor"), requiredArray<SyncChange>(json, "changes"),
            required<Instant>(json, "serverTime"), optional<bool>(json, "hasMore")};
}

SyncResponse SyncResponse::read(const QByteArray& bytes)
{
    return SyncResponseReader::read(bytes);
}

WireJson SyncResponse::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "cursor", cursor);
    put(json, "changes", changes);
    put(json, "serverTime", serverTime);
    put(json, "hasMore", hasMore);
    return json;
}
