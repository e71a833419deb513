// Arbitrary bytes as a pulled page, read as the pull reads it, with each change's payload read into
// its entity's typed payload straight from the parser. The page must come out as the same text
// read with a tree per payload does (the same changes, or the same refusal), and every typed
// payload, extras or refusal as reading that payload's tree gives; never a crash or another throw.
#include "Shared/ServerSync/Wire/PulledPayload.h"
#include "Shared/ServerSync/Wire/SyncDocuments.h"
#include "Shared/ServerSync/Wire/SyncResponseReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

template <class P>
bool sameRead(const PulledPayload& pulled, const PulledPayload& fromTree)
{
    if (const std::string* refusal = fromTree.refusal())
        return pulled.refusal() && *pulled.refusal() == *refusal;
    const TypedPayload<P>* want = fromTree.typed<P>();
    const TypedPayload<P>* got = pulled.typed<P>();
    return want && got && got->typed == want->typed && got->extras == want->extras;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Not copied, so the address sanitizer sees the input's true end.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    std::optional<SyncResponse> trees;
    std::string refusal;
    try {
        trees = SyncResponseReader::read(bytes);
    } catch (const DecodingError& error) {
        refusal = error.what();
    }
    std::optional<SyncResponse> typed;
    try {
        typed = SyncResponseReader::read(bytes, SyncResponseReader::Payloads::typed);
    } catch (const DecodingError& error) {
        if (trees || refusal != error.what())
            __builtin_trap();
        return 0;
    }
    if (!trees || !(*typed == *trees))
        __builtin_trap();
    for (std::size_t i = 0; i < typed->changes.size(); ++i) {
        const SyncChange& change = typed->changes[i];
        const SyncChange& withTree = trees->changes[i];
        if (change.payloadTree || change.payload.has_value() != bool(withTree.payloadTree))
            __builtin_trap();
        const bool hasType = withPayloadType(change.entity, [&]<class P>() {
            if (change.payload && (!change.pulled || !sameRead<P>(*change.pulled, PulledPayload::fromTree<P>(*withTree.payloadTree))))
                __builtin_trap();
        });
        if (!hasType && change.pulled)
            __builtin_trap();
    }
    return 0;
}
