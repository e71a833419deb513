/*
 * Builds the body of a sync request as JSON text in one growing byte array, with no tree in
 * between. The entry point reserves room, then writes the cursor, device id, changes and pull flag
 * in that fixed order. Each change is appended in turn, and its text fields go through the
 * escaping helper, while dates, numbers and payloads are added as they come.
 */
#include "Shared/ServerSync/Wire/SyncBodyWriter.h"

#include "Shared/ServerSync/Wire/ServerCoding.h"

#include <cstdio>

namespace SyncBodyWriter {

namespace {

// A JSON string as the codec writes one: UTF-8 kept, quotes, backslashes and control characters
// escaped, the latter in lower-case hexadecimal.
void appendString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            // Where char is signed, a UTF-8 byte such as 0xC3 is negative; without the cast it
            // would count as below 0x20 and be escaped.
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[7];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendChange(QByteArray& out, const SyncChange& change)
{
    out += "{\"entity\":";
    appendString(out, change.entity);
    out += ",\"id\":";
    appendString(out, change.id);
    out += change.deleted ? ",\"deleted\":true,\"updatedAt\":\"" : ",\"deleted\":false,\"updatedAt\":\"";
    out += ServerCoding::dateString(change.updatedAt);
    out += '"';
    // An unset version or sequence leaves its key out altogether rather than writing null.
    if (change.version)
        out += ",\"version\":" + QByteArray::number(*change.version);
    if (change.sequence)
        out += ",\"sequence\":" + QByteArray::number(*change.sequence);
    if (change.payload)
        out += ",\"payload\":" + *change.payload;
    out += '}';
}

} // namespace

QByteArray write(const SyncRequest& request)
{
    // Only an estimate to avoid regrowth: a UTF-16 unit takes at most three UTF-8 bytes, so a
    // 36-character id counts as 108. Heavy escaping can exceed it, and the array then grows.
    qsizetype size = 96 + request.deviceId.size() * 3;
    for (const SyncChange& change : request.changes)
        size += 128 + (change.entity.size() + change.id.size()) * 3 + (change.payload ? change.payload->size() : 0);
    QByteArray out;
    out.reserve(size);
    out += "{\"cursor\":" + QByteArray::number(request.cursor) + ",\"deviceId\":";
    appendString(out, request.deviceId);
    out += ",\"changes\":[";
    for (std::size_t i = 0; i < request.changes.size(); ++i) {
        if (i > 0)
            out += ',';
        appendChange(out, request.changes[i]);
    }
    out += request.pull ? "],\"pull\":true}" : "],\"pull\":false}";
    return out;
}

} // namespace SyncBodyWriter
