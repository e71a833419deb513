/*
 * Describes the data of each synchronised entity as a plain struct and ties its JSON keys to
 * members. fromJson turns a document into a struct and toJson turns it back, while fields() offers
 * the same keys as a tuple that generic code can walk. For entities that are also pushed, each
 * tuple entry carries the local record's getter and setter too; for those only pulled it stops at
 * the payload member. The structs are aggregates filled by position in fromJson, so the order of
 * their members is part of the contract.
 */
#pragma once

#include "Models/CustomCategory.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Instant.h"
#include "Shared/ServerSync/PayloadField.h"
#include "Shared/ServerSync/WireJson.h"

#include <QSet>
#include <QString>

#include <optional>

// The typed payloads of the six record entities. Each lists its keys once, in `fields()`; `keys()`
// is exactly that set, and every other key of a received payload is kept beside the record as extras.

// Entity "transaction", pushed and pulled.
struct TransactionPayload {
    // Initialised, like the date below, so that a default-constructed payload holds no
    // indeterminate value. Moving a member means moving its entry in fromJson as well.
    double amount = 0;
    Instant date{};
    QString note;
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    QString categoryColorName;
    bool isBalanceAdjustment = false;
    QString kindRawValue;
    // Optional, unlike the members above: a transaction that arrives without an account or
    // currency is still accepted.
    std::optional<QString> accountId;
    std::optional<QString> currency;

    // An update keeps the record's account and currency: the watch decides those for its own operations.
    static auto fields()
    {
        using P = TransactionPayload;
        using R = FinanceTransaction;
        // Each entry has its own type, deduced from its pointers, which is why this is a tuple and
        // not an array. The text is the JSON spelling and can differ from the record's: the key
        // "accountId" maps to accountID and setAccountID. The closing true marks the two entries
        // an update leaves alone. Since fields() returns auto, its body has to stay in the header
        // for callers to use it.
        return std::tuple{PayloadField{"amount", &P::amount, &R::amount, &R::setAmount},
                          PayloadField{"date", &P::date, &R::date, &R::setDate},
                          PayloadField{"note", &P::note, &R::note, &R::setNote},
                          PayloadField{"categoryName", &P::categoryName, &R::categoryName, &R::setCategoryName},
                          PayloadField{"categoryIcon", &P::categoryIcon, &R::categoryIcon, &R::setCategoryIcon},
                          PayloadField{"categoryEmoji", &P::categoryEmoji, &R::categoryEmoji, &R::setCategoryEmoji},
                          PayloadField{"categoryColorName", &P::categoryColorName, &R::categoryColorName, &R::setCategoryColorName},
                          PayloadField{"isBalanceAdjustment", &P::isBalanceAdjustment, &R::isBalanceAdjustment, &R::setIsBalanceAdjustment},
                          PayloadField{"kindRawValue", &P::kindRawValue, &R::kindRawValue, &R::setKindRawValue},
                          PayloadField{"accountId", &P::accountId, &R::accountID, &R::setAccountID, true},
                          PayloadField{"currency", &P::currency, &R::currency, &R::setCurrency, true}};
    }
    static const QSet<QString>& keys();
    static TransactionPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // Compares every member, with amount as an exact double: 0.1 + 0.2 and 0.3 count as different.
    // Empty optionals equal each other but not an empty string.
    bool operator==(const TransactionPayload&) const = default;
};

// Entity "category", pushed and pulled.
struct CategoryPayload {
    QString name;
    QString icon;
    QString emoji;
    QString colorName;
    QString kindRawValue;
    // Part of the payload, so it takes part in comparison and has a setter in fields(): a pulled
    // category can bring its creation time along.
    Instant createdAt{};

    static auto fields()
    {
        using P = CategoryPayload;
        using R = CustomCategory;
        // No entry carries the closing true used for a transaction's account and currency, so none
        // is held back on an update.
        return std::tuple{PayloadField{"name", &P::name, &R::name, &R::setName},
                          PayloadField{"icon", &P::icon, &R::icon, &R::setIcon},
                          PayloadField{"emoji", &P::emoji, &R::emoji, &R::setEmoji},
                          PayloadField{"colorName", &P::colorName, &R::colorName, &R::setColorName},
                          PayloadField{"kindRawValue", &P::kindRawValue, &R::kindRawValue, &R::setKindRawValue},
                          PayloadField{"createdAt", &P::createdAt, &R::createdAt, &R::setCreatedAt}};
    }
    static const QSet<QString>& keys();
    static CategoryPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const CategoryPayload&) const = default;
};

// Entity "budget", pushed and pulled.
struct BudgetPayload {
    // The category is described by its texts, not by an id, and there is no colour among them,
    // unlike in a transaction.
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    double limit = 0;
    // A full instant, not a month number. Two budgets whose values differ by one second within the
    // same month compare as unequal.
    Instant monthStart{};

    static auto fields()
    {
        using P = BudgetPayload;
        using R = MonthlyBudget;
        // A getter or setter named here must not be overloaded, or the entry's type could not be
        // deduced.
        return std::tuple{PayloadField{"categoryName", &P::categoryName, &R::categoryName, &R::setCategoryName},
                          PayloadField{"categoryIcon", &P::categoryIcon, &R::categoryIcon, &R::setCategoryIcon},
                          PayloadField{"categoryEmoji", &P::categoryEmoji, &R::categoryEmoji, &R::setCategoryEmoji},
                          PayloadField{"limit", &P::limit, &R::limit, &R::setLimit},
                          PayloadField{"monthStart", &P::monthStart, &R::monthStart, &R::setMonthStart}};
    }
    static const QSet<QString>& keys();
    static BudgetPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const BudgetPayload&) const = default;
};

// Entity "account", pulled only; every key is optional.
struct AccountPayload {
    // Empty means the key was absent, which is not the same as an empty name; applying the change
    // decides what to use instead.
    std::optional<QString> name;
    std::optional<QString> kindRawValue;
    std::optional<QString> icon;
    std::optional<QString> colorName;
    std::optional<QString> currency;
    std::optional<Instant> createdAt;
    // Has three states: absent, false and true. Testing the optional itself asks only whether the
    // key came, so a present false would pass as true.
    std::optional<bool> isArchived;
    std::optional<qint64> sortOrder;

    // Pulled only; the defaults for absent keys belong to applying (RemoteChanges).
    static auto fields()
    {
        using P = AccountPayload;
        // Entries hold just the key and the payload member. Code that walks fields() for both
        // kinds of entity must not expect a getter or setter here.
        return std::tuple{PayloadField{"name", &P::name},           PayloadField{"kindRawValue", &P::kindRawValue},
                          PayloadField{"icon", &P::icon},           PayloadField{"colorName", &P::colorName},
                          PayloadField{"currency", &P::currency},   PayloadField{"createdAt", &P::createdAt},
                          PayloadField{"isArchived", &P::isArchived}, PayloadField{"sortOrder", &P::sortOrder}};
    }
    static const QSet<QString>& keys();
    static AccountPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // An absent sortOrder and a sortOrder of 0 are unequal, so a key that appears with its default
    // value still counts as a difference.
    bool operator==(const AccountPayload&) const = default;
};

// Entity "transfer", pulled only; every key is optional.
struct TransferPayload {
    std::optional<QString> fromAccountId;
    std::optional<QString> toAccountId;
    // Separate from toAmount, and either can be absent without the other; nothing here copies one
    // into the other.
    std::optional<double> amount;
    std::optional<double> toAmount;
    std::optional<Instant> date;
    std::optional<QString> note;

    static auto fields()
    {
        using P = TransferPayload;
        // The ids are kept as text and are not checked here against any known account.
        return std::tuple{PayloadField{"fromAccountId", &P::fromAccountId}, PayloadField{"toAccountId", &P::toAccountId},
                          PayloadField{"amount", &P::amount},               PayloadField{"toAmount", &P::toAmount},
                          PayloadField{"date", &P::date},                   PayloadField{"note", &P::note}};
    }
    static const QSet<QString>& keys();
    static TransferPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const TransferPayload&) const = default;
};

// Entity "rate", pulled only; every key is optional. The rate is a decimal string, never a number.
struct RatePayload {
    std::optional<QString> from;
    std::optional<QString> to;
    // Kept as text so that no digits are lost to binary rounding; whoever calculates with it has
    // to parse it and deal with text that is not a number.
    std::optional<QString> rate;
    std::optional<Instant> date;

    static auto fields()
    {
        using P = RatePayload;
        // The entry for the rate has a text member, so generic code handles it like the two
        // currency entries and not like an amount.
        return std::tuple{PayloadField{"from", &P::from}, PayloadField{"to", &P::to}, PayloadField{"rate", &P::rate},
                          PayloadField{"date", &P::date}};
    }
    static const QSet<QString>& keys();
    static RatePayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // Rates compare as text, so "1.5" and "1.50" are different even though their values are equal.
    bool operator==(const RatePayload&) const = default;
};
