// Arbitrary bytes as a sync response and as each kind of change payload: reading may refuse them
// with a DecodingError, but must never crash, hang or throw anything else, and whatever the writer
// produces from a document it read must read again.
// The bytes are parsed once and the tree is handed to every reader, as the sync run does; parsing
// them again per reader only repeated the same work and made the target too slow to matter; the
// one exception is the pull's own reader, which reads the text itself.
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

template <class T>
void rewrite(const T& document)
{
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

template <class T>
void readAndRewrite(const WireJson& tree)
{
    T document;
    try {
        document = T::fromJson(tree);
    } catch (const DecodingError&) {
        return;
    }
    rewrite(document);
}

bool isObjectText(const QByteArray& bytes)
{
    WireJson tree;
    std::string error;
    return ServerCoding::parseInto(bytes, tree, error) && tree.is_object();
}

// The kept extras are written alike for every payload type, only the keys left out differ, so
// reading them back once per payload is enough and keeps the target fast.
template <class P>
void readPayload(const WireJson& tree, bool readBackExtras = false)
{
    readAndRewrite<P>(tree);
    const std::optional<QByteArray> kept = ServerCoding::extrasIn(tree, P::keys());
    if (readBackExtras && kept && !isObjectText(*kept))
        __builtin_trap();
}

void readAllPayloads(const WireJson& tree)
{
    readPayload<TransactionPayload>(tree, true);
    readPayload<CategoryPayload>(tree);
    readPayload<BudgetPayload>(tree);
    readPayload<AccountPayload>(tree);
    readPayload<TransferPayload>(tree);
    readPayload<RatePayload>(tree);
}

// The page read straight into its changes must come out as decoding its tree did: the same
// changes, or the same refusal.
void readStreamed(const QByteArray& bytes, const SyncResponse* decoded, const std::string& refusal)
{
    try {
        const SyncResponse streamed = SyncResponse::read(bytes);
        if (!decoded || !(streamed == *decoded))
            __builtin_trap();
        for (const SyncChange& change : streamed.changes) {
            if (change.payload.has_value() != bool(change.payloadTree))
                __builtin_trap();
        }
    } catch (const DecodingError& error) {
        if (decoded || refusal != error.what())
            __builtin_trap();
    }
}

// Takes every value and builds nothing: the parser alone decides whether the bytes are JSON.
class AnyJson final : public ServerCoding::WireEvents {
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Not copied, so the address sanitizer sees the input's true end.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    // Most inputs are not JSON at all. Parsing into a tree refuses them as the parser does, with
    // the same text, so the parser alone gives the refusal; the tree is built for JSON only.
    std::string error;
    AnyJson anyJson;
    if (!ServerCoding::parseEvents(bytes, anyJson, error)) {
        if (error.empty())
            __builtin_trap();
        readStreamed(bytes, nullptr, error);
        return 0;
    }
    WireJson tree;
    if (!ServerCoding::parseInto(bytes, tree, error))
        __builtin_trap();

    std::optional<SyncResponse> response;
    std::string refusal;
    try {
        response = SyncResponse::fromJson(tree);
    } catch (const DecodingError& decoding) {
        refusal = decoding.what();
    }
    readStreamed(bytes, response ? &*response : nullptr, refusal);
    if (!response) {
        readAllPayloads(tree);
        return 0;
    }
    rewrite(*response);
    // Each payload travels on as its own text, which must parse, and is read by the payload readers.
    for (const SyncChange& change : response->changes) {
        if (!change.payload)
            continue;
        WireJson payload;
        if (!ServerCoding::parseInto(*change.payload, payload, error))
            __builtin_trap();
        readAllPayloads(payload);
    }
    return 0;
}
