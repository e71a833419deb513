/*
 * Converts the six record payloads between JSON and their structs, and names the keys each one
 * owns. A received document passes through fromJson, which checks that it is an object before
 * reading any key, while toJson builds the document from the members. The key names are spelled
 * out separately in keys(), fromJson and toJson, and again in the header's fields(), so adding or
 * renaming a key means changing all four together. Nothing here holds state apart from the
 * constant key sets.
 */
#include "Shared/ServerSync/SyncPayloads.h"

#include "Shared/ServerSync/WireFields.h"

using namespace WireFields;

// The set is built on the first call and lives until the program ends, so callers may hold the
// reference. A key that fromJson reads but this set lacks would also be kept among the extras.
const QSet<QString>& TransactionPayload::keys()
{
    static const QSet<QString> names{"amount",       "date",          "note",
                                     "categoryName", "categoryIcon",  "categoryEmoji",
                                     "categoryColorName", "isBalanceAdjustment", "kindRawValue",
                                     "accountId",    "currency"};
    return names;
}

TransactionPayload TransactionPayload::fromJson(const WireJson& json)
{
    expectObject(json, "a transaction payload");
    // The values fill the members by position, so this order must be the declaration order in the
    // header. Swapping note and categoryName would still compile, both being QString, and would
    // put each text in the wrong member. Only the last two keys may be absent.
    return {required<double>(json, "amount"),
            required<Instant>(json, "date"),
            required<QString>(json, "note"),
            required<QString>(json, "categoryName"),
            required<QString>(json, "categoryIcon"),
            required<QString>(json, "categoryEmoji"),
            required<QString>(json, "categoryColorName"),
            required<bool>(json, "isBalanceAdjustment"),
            required<QString>(json, "kindRawValue"),
            optional<QString>(json, "accountId"),
            optional<QString>(json, "currency")};
}

WireJson TransactionPayload::toJson() const
{
    // Starts as an explicit object, so the result is one whatever put does with an empty optional.
    WireJson json = WireJson::object();
    put(json, "amount", amount);
    put(json, "date", date);
    put(json, "note", note);
    put(json, "categoryName", categoryName);
    put(json, "categoryIcon", categoryIcon);
    put(json, "categoryEmoji", categoryEmoji);
    put(json, "categoryColorName", categoryColorName);
    put(json, "isBalanceAdjustment", isBalanceAdjustment);
    put(json, "kindRawValue", kindRawValue);
    put(json, "accountId", accountId);
    put(json, "currency", currency);
    return json;
}

const QSet<QString>& CategoryPayload::keys()
{
    static const QSet<QString> names{"name", "icon", "emoji", "colorName", "kindRawValue", "createdAt"};
    return names;
}

CategoryPayload CategoryPayload::fromJson(const WireJson& json)
{
    expectObject(json, "a category payload");
    // All six keys are required, createdAt included, whereas an account may come without its own
    // createdAt.
    return {required<QString>(json, "name"),      required<QString>(json, "icon"),
            required<QString>(json, "emoji"),     required<QString>(json, "colorName"),
            required<QString>(json, "kindRawValue"), required<Instant>(json, "createdAt")};
}

WireJson CategoryPayload::toJson() const
{
    // Written by key name, so unlike the list in fromJson the order of these lines does not decide
    // which member a value belongs to.
    WireJson json = WireJson::object();
    put(json, "name", name);
    put(json, "icon", icon);
    put(json, "emoji", emoji);
    put(json, "colorName", colorName);
    put(json, "kindRawValue", kindRawValue);
    put(json, "createdAt", createdAt);
    return json;
}

const QSet<QString>& BudgetPayload::keys()
{
    static const QSet<QString> names{"categoryName", "categoryIcon", "categoryEmoji", "limit", "monthStart"};
    return names;
}

BudgetPayload BudgetPayload::fromJson(const WireJson& json)
{
    expectObject(json, "a budget payload");
    // The three category texts share a type, so only their order here keeps the icon out of the
    // name.
    return {required<QString>(json, "categoryName"), required<QString>(json, "categoryIcon"),
            required<QString>(json, "categoryEmoji"), required<double>(json, "limit"),
            required<Instant>(json, "monthStart")};
}

WireJson BudgetPayload::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "categoryName", categoryName);
    put(json, "categoryIcon", categoryIcon);
    put(json, "categoryEmoji", categoryEmoji);
    put(json, "limit", limit);
    // Written as the instant held; nothing here moves it to the start of a month.
    put(json, "monthStart", monthStart);
    return json;
}

const QSet<QString>& AccountPayload::keys()
{
    // Must list optional keys as well: whether a key may be absent has no bearing on whether it
    // belongs to the payload.
    static const QSet<QString> names{"name",      "kindRawValue", "icon",       "colorName",
                                     "currency",  "createdAt",    "isArchived", "sortOrder"};
    return names;
}

AccountPayload AccountPayload::fromJson(const WireJson& json)
{
    expectObject(json, "an account payload");
    // An absent key stays an empty optional instead of turning into a default, so the code that
    // applies the change can tell a missing isArchived from a false one.
    return {optional<QString>(json, "name"),      optional<QString>(json, "kindRawValue"),
            optional<QString>(json, "icon"),      optional<QString>(json, "colorName"),
            optional<QString>(json, "currency"),  optional<Instant>(json, "createdAt"),
            optional<bool>(json, "isArchived"),   optional<qint64>(json, "sortOrder")};
}

WireJson AccountPayload::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "name", name);
    put(json, "kindRawValue", kindRawValue);
    put(json, "icon", icon);
    put(json, "colorName", colorName);
    put(json, "currency", currency);
    put(json, "createdAt", createdAt);
    put(json, "isArchived", isArchived);
    put(json, "sortOrder", sortOrder);
    return json;
}

const QSet<QString>& TransferPayload::keys()
{
    static const QSet<QString> names{"fromAccountId", "toAccountId", "amount", "toAmount", "date", "note"};
    return names;
}

TransferPayload TransferPayload::fromJson(const WireJson& json)
{
    expectObject(json, "a transfer payload");
    // amount and toAmount are neighbours of the same type, as are the two account ids, so a swap
    // within either pair would compile unnoticed.
    return {optional<QString>(json, "fromAccountId"), optional<QString>(json, "toAccountId"),
            optional<double>(json, "amount"),         optional<double>(json, "toAmount"),
            optional<Instant>(json, "date"),          optional<QString>(json, "note")};
}

WireJson TransferPayload::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "fromAccountId", fromAccountId);
    put(json, "toAccountId", toAccountId);
    put(json, "amount", amount);
    put(json, "toAmount", toAmount);
    put(json, "date", date);
    put(json, "note", note);
    return json;
}

const QSet<QString>& RatePayload::keys()
{
    static const QSet<QString> names{"from", "to", "rate", "date"};
    return names;
}

RatePayload RatePayload::fromJson(const WireJson& json)
{
    expectObject(json, "a rate payload");
    // The rate is taken as text and never passes through a double here, so "0.10" keeps its final
    // zero.
    return {optional<QString>(json, "from"), optional<QString>(json, "to"), optional<QString>(json, "rate"),
            optional<Instant>(json, "date")};
}

WireJson RatePayload::toJson() const
{
    WireJson json = WireJson::object();
    put(json, "from", from);
    put(json, "to", to);
    // Goes back out as the same text, without parsing or reformatting.
    put(json, "rate", rate);
    put(json, "date", date);
    return json;
}
