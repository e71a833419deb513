/*
 * Gives the payloads of synced records a typed form and ties each JSON key to a struct member and
 * to the model's accessors. Payloads that travel both ways pair a getter with a setter for each
 * key. Pulled-only payloads have just a setter and a fill function, which chooses what the record
 * gets when the key is absent and may normalise what is there. The field lists drive reading,
 * writing and the key sets, so a key is added or renamed there and nowhere else.
 */
#pragma once

#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Instant.h"
#include "Shared/ServerSync/Wire/PayloadField.h"
#include "Shared/ServerSync/Wire/PulledField.h"
#include "Shared/ServerSync/Wire/WireJson.h"

#include <QSet>
#include <QString>

#include <optional>

// The typed payloads of the six record entities. Each lists its keys once, in `fields()`; `keys()`
// is exactly that set, and every other key of a received payload is kept beside the record as extras.

// Entity "transaction", pushed and pulled.
struct TransactionPayload {
    // The members down to kindRawValue are plain values, not optionals, so the struct itself
    // cannot tell an absent value from zero, false or empty text.
    double amount = 0;
    Instant date{};
    QString note;
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    QString categoryColorName;
    bool isBalanceAdjustment = false;
    QString kindRawValue;
    // Optional together with currency, so an absent value stays distinct from empty text.
    std::optional<QString> accountId;
    std::optional<QString> currency;

    // An update keeps the record's account and currency: the watch decides those for its own operations.
    static auto fields()
    {
        using P = TransactionPayload;
        using R = FinanceTransaction;
        // Only accountId and currency carry the trailing true; they are the two fields an update
        // leaves alone. The JSON key and the model's accessor can differ in spelling, as accountId
        // and accountID do.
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
    // Returns a reference to one shared static set, so callers need not copy it.
    static const QSet<QString>& keys();
    // Refuses a value that is not an object; the response reader calls it with a null tree just to
    // get that error's text.
    static TransactionPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // Compares member by member, the amount as an exact double: 0.1 + 0.2 does not equal 0.3.
    bool operator==(const TransactionPayload&) const = default;
};

// Entity "category", pushed and pulled.
struct CategoryPayload {
    QString name;
    QString icon;
    QString emoji;
    QString colorName;
    QString kindRawValue;
    // Not optional, unlike an account's createdAt, so there is no fallback to the time of the
    // update.
    Instant createdAt{};

    // The return type is deduced from the body, so the body must stay in the header, ahead of its
    // users. The response reader also takes the tuple's size at compile time to size its array of
    // values.
    static auto fields()
    {
        using P = CategoryPayload;
        using R = CustomCategory;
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
    // The budget refers to its category by name, icon and emoji; it has no category id.
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    double limit = 0;
    Instant monthStart{};

    static auto fields()
    {
        using P = BudgetPayload;
        using R = MonthlyBudget;
        // Key, member and accessors must stay matched on each line: the compiler would accept
        // categoryIcon paired with the emoji's member, since both are QString.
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

// What a pulled-only payload writes for a key: its value or the field's default, normalised where
// the record keeps one spelling.
namespace PulledFill {
// Works for any optional by value-initialising its inner type: an absent QString becomes empty, a
// number 0 and a bool false. The Instant is unused, but gives all the fills the same call form.
inline constexpr auto orEmpty = [](const auto& value, Instant) { return value.value_or(std::remove_cvref_t<decltype(*value)>{}); };
// An absent date takes the passed-in time instead of a default Instant, which would be a fixed,
// meaningless moment.
inline constexpr auto orUpdatedAt = [](const std::optional<Instant>& value, Instant updatedAt) { return value.value_or(updatedAt); };
// Hands the optional on unchanged, so the setter itself sees that the value is absent.
inline constexpr auto asIs = [](const auto& value, Instant) { return value; };
// "usd" becomes "USD"; an absent value becomes an empty string.
inline constexpr auto upperOrEmpty = [](const std::optional<QString>& value, Instant) { return value ? value->toUpper() : QString(); };
} // namespace PulledFill

// Entity "account", pulled only; every key is optional.
struct AccountPayload {
    // The optionals keep what was received, absence included; defaults come in only through the
    // fills in fields().
    std::optional<QString> name;
    std::optional<QString> kindRawValue;
    std::optional<QString> icon;
    std::optional<QString> colorName;
    std::optional<QString> currency;
    std::optional<Instant> createdAt;
    std::optional<bool> isArchived;
    std::optional<qint64> sortOrder;

    static auto fields()
    {
        using P = AccountPayload;
        using R = FinanceAccount;
        using namespace PulledFill;
        // A kind the watch does not know is "other".
        const auto kind = [](const std::optional<QString>& value, Instant) {
            // An absent kind becomes an empty string, which matches none of the three names and so
            // also ends as "other". The comparison is case-sensitive: "Cash" gives "other" too.
            const QString k = value.value_or(QString());
            return k == QLatin1String("cash") || k == QLatin1String("card") || k == QLatin1String("deposit") ? k : QStringLiteral("other");
        };
        // The default stands in for an absent icon only; an empty string that was received is
        // kept. The colour below works the same way.
        const auto icon = [](const std::optional<QString>& value, Instant) { return value.value_or(QStringLiteral("creditcard.fill")); };
        const auto colour = [](const std::optional<QString>& value, Instant) { return value.value_or(QStringLiteral("indigo")); };
        // For an account with only the name "Wallet" and the currency "eur", the fills give kind
        // "other", currency "EUR", the default icon and colour, the update's time as createdAt,
        // not archived and sort order 0.
        return std::tuple{PulledField{"name", &P::name, &R::setName, orEmpty},
                          PulledField{"kindRawValue", &P::kindRawValue, &R::setKindRawValue, kind},
                          PulledField{"icon", &P::icon, &R::setIcon, icon},
                          PulledField{"colorName", &P::colorName, &R::setColorName, colour},
                          PulledField{"currency", &P::currency, &R::setCurrency, upperOrEmpty},
                          PulledField{"createdAt", &P::createdAt, &R::setCreatedAt, orUpdatedAt},
                          PulledField{"isArchived", &P::isArchived, &R::setIsArchived, orEmpty},
                          PulledField{"sortOrder", &P::sortOrder, &R::setSortOrder, orEmpty}};
    }
    static const QSet<QString>& keys();
    static AccountPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // Compares the raw optionals, not the filled values: an absent isArchived differs from a
    // received false, though both fill as false.
    bool operator==(const AccountPayload&) const = default;
};

// Entity "transfer", pulled only; every key is optional.
struct TransferPayload {
    std::optional<QString> fromAccountId;
    std::optional<QString> toAccountId;
    std::optional<double> amount;
    // Absence carries meaning here and is passed on to the record, unlike for amount.
    std::optional<double> toAmount;
    std::optional<Instant> date;
    std::optional<QString> note;

    static auto fields()
    {
        using P = TransferPayload;
        using R = FinanceTransfer;
        using namespace PulledFill;
        // With neither amount received, setAmount is given 0 but setToAmount an empty optional, so
        // a missing toAmount is not mistaken for a real zero. Using orEmpty for it would lose that
        // difference.
        return std::tuple{PulledField{"fromAccountId", &P::fromAccountId, &R::setFromAccountID, orEmpty},
                          PulledField{"toAccountId", &P::toAccountId, &R::setToAccountID, orEmpty},
                          PulledField{"amount", &P::amount, &R::setAmount, orEmpty},
                          PulledField{"toAmount", &P::toAmount, &R::setToAmount, asIs},
                          PulledField{"date", &P::date, &R::setDate, orUpdatedAt},
                          PulledField{"note", &P::note, &R::setNote, orEmpty}};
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
    // Kept as text so that the digits arrive unchanged; 0.1, for instance, has no exact double.
    std::optional<QString> rate;
    std::optional<Instant> date;

    static auto fields()
    {
        using P = RatePayload;
        using R = ExchangeRate;
        using namespace PulledFill;
        // Both currency codes are upper-cased, so "usd" and "USD" give the record the same code.
        // An absent rate fills as empty text, not as "0", so code that parses it must expect an
        // empty string.
        return std::tuple{PulledField{"from", &P::from, &R::setFrom, upperOrEmpty}, PulledField{"to", &P::to, &R::setTo, upperOrEmpty},
                          PulledField{"rate", &P::rate, &R::setRate, orEmpty}, PulledField{"date", &P::date, &R::setDate, orUpdatedAt}};
    }
    static const QSet<QString>& keys();
    static RatePayload fromJson(const WireJson& json);
    WireJson toJson() const;
    // Works on the received spelling: "usd" and "USD" compare as different here, although both
    // fill the record with "USD".
    bool operator==(const RatePayload&) const = default;
};
