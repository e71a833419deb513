// Arbitrary bytes as a sync response and as each kind of change payload: reading may refuse them
// with a DecodingError, but must never crash, hang or throw anything else, and whatever the writer
// produces from a document it read must read again.
#include "Shared/ServerSync/ServerCoding.h"
#include "Shared/ServerSync/SyncDocuments.h"
#include "Shared/ServerSync/SyncPayloads.h"

#include <cstddef>
#include <cstdint>

namespace {

template <class T>
void readAndRewrite(const QByteArray& bytes)
{
    T document;
    try {
        document = ServerCoding::decode<T>(bytes);
    } catch (const DecodingError&) {
        return;
    }
    QByteArray written;
    try {
        written = ServerCoding::encode(document);
    } catch (const EncodingError&) {
        // Dates read with an offset can fall outside the years the writer accepts.
        return;
    }
    try {
        ServerCoding::decode<T>(written);
    } catch (const DecodingError&) {
        __builtin_trap();
    }
}

template <class P>
void readPayload(const QByteArray& bytes)
{
    readAndRewrite<P>(bytes);
    const std::optional<QByteArray> kept = ServerCoding::extras(bytes, P::keys());
    if (kept && !ServerCoding::decodeValue(*kept).asObject())
        __builtin_trap();
}

void readAllPayloads(const QByteArray& bytes)
{
    readPayload<TransactionPayload>(bytes);
    readPayload<CategoryPayload>(bytes);
    readPayload<BudgetPayload>(bytes);
    readPayload<AccountPayload>(bytes);
    readPayload<TransferPayload>(bytes);
    readPayload<RatePayload>(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    readAndRewrite<SyncResponse>(bytes);
    readAllPayloads(bytes);

    // Payloads nested inside a readable response travel on as their own bytes.
    try {
        const SyncResponse response = ServerCoding::decode<SyncResponse>(bytes);
        for (const SyncChange& change : response.changes) {
            if (change.payload)
                readAllPayloads(*change.payload);
        }
    } catch (const DecodingError&) {
    }
    return 0;
}
