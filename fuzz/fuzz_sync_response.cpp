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
void readAndRewrite(const WireJson& tree)
{
    T document;
    try {
        document = T::fromJson(tree);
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
void readPayload(const WireJson& tree, const QByteArray& bytes)
{
    readAndRewrite<P>(tree);
    const std::optional<QByteArray> kept = ServerCoding::extras(bytes, P::keys());
    if (kept && !ServerCoding::decodeValue(*kept).asObject())
        __builtin_trap();
}

void readAllPayloads(const QByteArray& bytes)
{
    WireJson tree;
    try {
        tree = ServerCoding::parse(bytes);
    } catch (const DecodingError&) {
        return;
    }
    readPayload<TransactionPayload>(tree, bytes);
    readPayload<CategoryPayload>(tree, bytes);
    readPayload<BudgetPayload>(tree, bytes);
    readPayload<AccountPayload>(tree, bytes);
    readPayload<TransferPayload>(tree, bytes);
    readPayload<RatePayload>(tree, bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // The response reader on its own, as the request layer calls it.
    std::optional<SyncResponse> response;
    try {
        response = ServerCoding::decode<SyncResponse>(bytes);
    } catch (const DecodingError&) {
    }
    if (response) {
        readAndRewrite<SyncResponse>(ServerCoding::parse(bytes));
        // Each payload travels on as its own bytes and is read by the payload readers.
        for (const SyncChange& change : response->changes) {
            if (change.payload)
                readAllPayloads(*change.payload);
        }
    } else {
        readAllPayloads(bytes);
    }
    return 0;
}
