#pragma once

#include <QByteArray>

struct SyncResponse;

// Reads a sync response's text straight into its changes, without a tree of the whole page: a
// pulled page holds hundreds of changes, and building and walking that tree cost more than the
// parsing. Each change keeps its payload's tree. Refuses exactly what decoding the text refuses,
// with the same text: a syntax error first, then the first missing or mistyped key in the order
// decoding reads them; of a repeated key the last value counts.
namespace SyncResponseReader {

// Throws DecodingError.
SyncResponse read(const QByteArray& bytes);

} // namespace SyncResponseReader
