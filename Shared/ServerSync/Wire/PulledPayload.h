#pragma once

#include "Shared/ServerSync/Wire/CodingError.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/ServerSync/Wire/SyncPayloads.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

// A payload read into its typed form, with the keys it holds beyond those, kept beside the record.
template <class P>
struct TypedPayload {
    P typed;
    std::optional<QByteArray> extras;
};

// The payload of a pulled change of one of the six record entities, read once into that entity's
// typed payload, or the reason it does not read as one.
struct PulledPayload {
    std::variant<std::string, TypedPayload<TransactionPayload>, TypedPayload<CategoryPayload>, TypedPayload<BudgetPayload>,
                 TypedPayload<AccountPayload>, TypedPayload<TransferPayload>, TypedPayload<RatePayload>>
        value;

    template <class P>
    const TypedPayload<P>* typed() const
    {
        return std::get_if<TypedPayload<P>>(&value);
    }
    const std::string* refusal() const { return std::get_if<std::string>(&value); }

    // The payload's value as parsed, every number a double as in its wire text. Never throws.
    template <class P>
    static PulledPayload fromTree(const WireJson& tree);
    // The payload's wire text. Never throws.
    template <class P>
    static PulledPayload fromText(const QByteArray& text);
};

// P's keys as made by ServerCoding::sortedKeys, made once.
template <class P>
const std::vector<std::string>& sortedPayloadKeys()
{
    static const std::vector<std::string> keys = ServerCoding::sortedKeys(P::keys());
    return keys;
}

template <class P>
PulledPayload PulledPayload::fromTree(const WireJson& tree)
{
    try {
        P typed = P::fromJson(tree);
        return {TypedPayload<P>{std::move(typed), ServerCoding::extrasIn(tree, sortedPayloadKeys<P>())}};
    } catch (const DecodingError& error) {
        return {std::string(error.what())};
    }
}

template <class P>
PulledPayload PulledPayload::fromText(const QByteArray& text)
{
    WireJson tree;
    std::string error;
    if (!ServerCoding::parseInto(text, tree, error))
        return {std::move(error)};
    return fromTree<P>(tree);
}

// Calls `read.template operator()<P>()` with the typed payload P of `entity` as applying a change
// names it (the decoded text, so a leading byte order mark is not part of it); false for an entity
// that has none (a generic record's payload is kept whole).
template <class Read>
bool withPayloadType(const QString& entity, Read&& read)
{
    if (entity == QLatin1String("transaction"))
        read.template operator()<TransactionPayload>();
    else if (entity == QLatin1String("category"))
        read.template operator()<CategoryPayload>();
    else if (entity == QLatin1String("budget"))
        read.template operator()<BudgetPayload>();
    else if (entity == QLatin1String("account"))
        read.template operator()<AccountPayload>();
    else if (entity == QLatin1String("transfer"))
        read.template operator()<TransferPayload>();
    else if (entity == QLatin1String("rate"))
        read.template operator()<RatePayload>();
    else
        return false;
    return true;
}
