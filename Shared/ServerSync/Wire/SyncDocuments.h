#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/PayloadField.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

struct PulledPayload;

// One change of one record, in either direction. The payload is held as the UTF-8 JSON text of
// its value, so payloads of any shape pass through untouched; on the wire it is a nested value.
struct SyncChange {
    QString entity;
    QString id;
    bool deleted = false;
    Instant updatedAt{};
    // Set by the server; changes built on the watch leave them out.
    std::optional<qint64> version;
    std::optional<qint64> sequence;
    // A present JSON null is kept as the text "null"; a missing key is absent.
    std::optional<QByteArray> payload;
    // For a change read from a response: the payload's value as parsed there, every number a double
    // as in `payload`, so that readers need not parse the text again. Not part of the change's value.
    std::shared_ptr<const WireJson> payloadTree;
    // For a change read from a response for applying: its payload read as its entity's typed payload,
    // so that applying it reads no text or tree. Not part of the change's value either.
    std::shared_ptr<const PulledPayload> pulled;

    // The keys besides the payload, which is written last.
    static auto fields()
    {
        using P = SyncChange;
        return std::tuple{PayloadField{"entity", &P::entity},       PayloadField{"id", &P::id},
                          PayloadField{"deleted", &P::deleted},     PayloadField{"updatedAt", &P::updatedAt},
                          PayloadField{"version", &P::version},     PayloadField{"sequence", &P::sequence}};
    }
    static SyncChange fromJson(const WireJson& json);
    // Throws EncodingError when the payload bytes are not JSON.
    WireJson toJson() const;
    bool operator==(const SyncChange& other) const
    {
        return std::tie(entity, id, deleted, updatedAt, version, sequence, payload) ==
               std::tie(other.entity, other.id, other.deleted, other.updatedAt, other.version, other.sequence, other.payload);
    }
};

// Body of every sync call; all four keys are always written.
struct SyncRequest {
    qint64 cursor = 0;
    QString deviceId;
    std::vector<SyncChange> changes;
    bool pull = false;

    static auto fields()
    {
        using P = SyncRequest;
        return std::tuple{PayloadField{"cursor", &P::cursor}, PayloadField{"deviceId", &P::deviceId}, PayloadField{"changes", &P::changes},
                          PayloadField{"pull", &P::pull}};
    }
    static SyncRequest fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const SyncRequest&) const = default;
};

struct SyncResponse {
    qint64 cursor = 0;
    std::vector<SyncChange> changes;
    Instant serverTime{};
    // Absent and false are told apart.
    std::optional<bool> hasMore;

    static auto fields()
    {
        using P = SyncResponse;
        return std::tuple{PayloadField{"cursor", &P::cursor}, PayloadField{"changes", &P::changes},
                          PayloadField{"serverTime", &P::serverTime}, PayloadField{"hasMore", &P::hasMore}};
    }
    static SyncResponse fromJson(const WireJson& json);
    // The response text read straight into its changes, each keeping its payload's tree beside the
    // text (SyncResponseReader reads it for applying). Throws DecodingError as decoding does.
    static SyncResponse read(const QByteArray& bytes);
    WireJson toJson() const;
    bool operator==(const SyncResponse&) const = default;
};
