#pragma once

#include <QByteArray>

struct SyncResponse;

// Reads a sync response's text straight into its changes, with one pass of a fast parser and
// without a tree of the whole page: a pulled page holds hundreds of changes, and building and
// walking that tree cost more than the parsing. Refuses exactly what decoding the text refuses,
// with the same text: a syntax error first, then the first missing or mistyped key in the order
// decoding reads them; of a repeated key the last value counts.
namespace SyncResponseReader {

// What each change keeps of its payload besides the payload's wire text.
enum class Payloads {
    // The payload's value as a tree (SyncChange::payloadTree).
    trees,
    // For a change of a record entity, the payload read as its typed payload (SyncChange::pulled):
    // what applying the change reads.
    typed,
};

// Throws DecodingError.
SyncResponse read(const QByteArray& bytes, Payloads payloads = Payloads::trees);

} // namespace SyncResponseReader
