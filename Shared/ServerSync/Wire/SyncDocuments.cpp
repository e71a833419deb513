/*
 * Converts sync changes, requests and responses between structs and JSON trees. The plain keys
 * follow each struct's field list; a change's payload is handled by hand, because it is text in
 * the struct but a nested value on the wire.
 */
#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"

SyncChange SyncChange::fromJson(const WireJson& json)
{
    SyncChange change = PayloadFields::read<SyncChange>(json, "a change");
    const auto payload = json.find("payload");
    if (payload != json.end())
        change.payload = ServerCoding::wireText(*payload);
    return change;
}

WireJson SyncChange::toJson() const
{
    WireJson json = PayloadFields::write(*this);
    if (payload) {
        try {
            // Parsed first, since assigning the bytes directly would not nest them as a value.
            json["payload"] = ServerCoding::decodeValue(*payload).toJson();
        } catch (const DecodingError&) {
            throw EncodingError("The payload of a change is not valid JSON.");
        }
    }
    return json;
}

TALLISK_DOCUMENT_CODING(SyncRequest, "a sync request")
TALLISK_DOCUMENT_CODING(SyncResponse, "a sync response")

SyncResponse SyncResponse::read(const QByteArray& bytes)
{
    return SyncResponseReader::read(bytes);
}
