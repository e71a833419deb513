#pragma once

#include "Shared/ServerSync/Wire/SyncDocuments.h"

#include <QByteArray>

// A sync request's body written straight to text: the bytes the document's encoding gives, but each
// change's payload text is copied in as it is instead of being read and written again. That holds
// only for payload text in the wire's own form (compact, keys in order, every number a double), as
// ServerCoding writes every payload; anything else must go through encodeValue first.
namespace SyncBodyWriter {

// Throws EncodingError for a date outside the years 0000-9999.
QByteArray write(const SyncRequest& request);

} // namespace SyncBodyWriter
