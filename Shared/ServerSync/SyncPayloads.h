#pragma once

#include "Platform/Instant.h"
#include "Shared/ServerSync/WireJson.h"

#include <QSet>
#include <QString>

#include <optional>

// The typed payloads of the six record entities. `keys()` lists exactly the keys each one models;
// every other key of a received payload is kept beside the record as extras.

// Entity "transaction", pushed and pulled.
struct TransactionPayload {
    double amount = 0;
    Instant date{};
    QString note;
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    QString categoryColorName;
    bool isBalanceAdjustment = false;
    QString kindRawValue;
    std::optional<QString> accountId;
    std::optional<QString> currency;

    static const QSet<QString>& keys();
    static TransactionPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const TransactionPayload&) const = default;
};

// Entity "category", pushed and pulled.
struct CategoryPayload {
    QString name;
    QString icon;
    QString emoji;
    QString colorName;
    QString kindRawValue;
    Instant createdAt{};

    static const QSet<QString>& keys();
    static CategoryPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const CategoryPayload&) const = default;
};

// Entity "budget", pushed and pulled.
struct BudgetPayload {
    QString categoryName;
    QString categoryIcon;
    QString categoryEmoji;
    double limit = 0;
    Instant monthStart{};

    static const QSet<QString>& keys();
    static BudgetPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const BudgetPayload&) const = default;
};

// Entity "account", pulled only; every key is optional.
struct AccountPayload {
    std::optional<QString> name;
    std::optional<QString> kindRawValue;
    std::optional<QString> icon;
    std::optional<QString> colorName;
    std::optional<QString> currency;
    std::optional<Instant> createdAt;
    std::optional<bool> isArchived;
    std::optional<qint64> sortOrder;

    static const QSet<QString>& keys();
    static AccountPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const AccountPayload&) const = default;
};

// Entity "transfer", pulled only; every key is optional.
struct TransferPayload {
    std::optional<QString> fromAccountId;
    std::optional<QString> toAccountId;
    std::optional<double> amount;
    std::optional<double> toAmount;
    std::optional<Instant> date;
    std::optional<QString> note;

    static const QSet<QString>& keys();
    static TransferPayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const TransferPayload&) const = default;
};

// Entity "rate", pulled only; every key is optional. The rate is a decimal string, never a number.
struct RatePayload {
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> rate;
    std::optional<Instant> date;

    static const QSet<QString>& keys();
    static RatePayload fromJson(const WireJson& json);
    WireJson toJson() const;
    bool operator==(const RatePayload&) const = default;
};
