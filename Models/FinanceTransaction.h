/*
 * Stores one income or expense and offers it to balance code through the LedgerEntry interface.
 * Amount, date, kind, account, currency and the adjustment flag are overrides of that interface;
 * the note, category and sync values are reached only through this class. The values live in Data,
 * which fields() maps to stored names, and setters change them through assign. The kind is kept as
 * text and converted on reading.
 */
#pragma once

#include "Models/LedgerEntry.h"
#include "Models/TransactionKind.h"
#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

// An income or expense operation.
class FinanceTransaction final : public Record, public LedgerEntry {
public:
    // Tag for building a record without a new UUID or a clock reading: the id stays null and the
    // times stay at Instant{}. The other constructors set these values themselves.
    struct Blank {};
    struct Data {
        QUuid id;
        // A binary floating-point value, so sums can carry tiny errors: 0.1 + 0.2 is not exactly
        // 0.3. Compare totals with a tolerance.
        double amount = 0;
        Instant date{};
        QString note;
        // The record keeps the category's name, icon, emoji and colour as its own texts and holds
        // no category id. Changing a CustomCategory object therefore does not by itself change
        // operations that used it.
        QString categoryName;
        QString categoryIcon = QStringLiteral("circle.fill");
        QString categoryEmoji;
        // "auto" has no row in FinanceCategory::color, so it resolves to the indigo fallback.
        QString categoryColorName = QStringLiteral("auto");
        bool isBalanceAdjustment = false;
        QString kindRawValue = QStringLiteral("expense");
        Instant syncUpdatedAt{};
        // An absent account or currency differs from an empty string, so code reading either has
        // to check for a value first.
        std::optional<QString> accountID;
        std::optional<QString> currency;
        OptionalUuidText syncID;
        std::optional<QByteArray> extraPayload;
    };

    // The balance index in entityDescription() refers to accountID, currency, kindRawValue,
    // isBalanceAdjustment, amount and date by these names. Renaming one means updating that index
    // as well.
    static auto fields()
    {
        return std::tuple{Field{"id", &Data::id},
                          Field{"amount", &Data::amount},
                          Field{"date", &Data::date},
                          Field{"note", &Data::note, true},
                          Field{"categoryName", &Data::categoryName, true},
                          Field{"categoryIcon", &Data::categoryIcon, true},
                          Field{"categoryEmoji", &Data::categoryEmoji, true},
                          Field{"categoryColorName", &Data::categoryColorName, true},
                          Field{"isBalanceAdjustment", &Data::isBalanceAdjustment},
                          Field{"kindRawValue", &Data::kindRawValue, true},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt},
                          Field{"accountID", &Data::accountID, true},
                          Field{"currency", &Data::currency, true},
                          Field{"syncID", &Data::syncID},
                          Field{"extraPayload", &Data::extraPayload}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    // A record with every declared default: a new UUID, now, an expense of 0.
    FinanceTransaction();
    // The same with the given UUID.
    explicit FinanceTransaction(QUuid id);
    explicit FinanceTransaction(Blank) {}
    // Sets everything except syncID and extraPayload, which start empty and have their own
    // setters.
    FinanceTransaction(QUuid id, double amount, Instant date, QString note, QString categoryName, QString categoryIcon,
                       QString categoryEmoji, QString categoryColorName, bool isBalanceAdjustment, TransactionKind kind,
                       std::optional<QString> accountID, std::optional<QString> currency, Instant syncUpdatedAt);

    const QUuid& id() const { return m.id; }
    double amount() const override { return m.amount; }
    Instant date() const override { return m.date; }
    const QString& note() const { return m.note; }
    const QString& categoryName() const { return m.categoryName; }
    const QString& categoryIcon() const { return m.categoryIcon; }
    const QString& categoryEmoji() const { return m.categoryEmoji; }
    const QString& categoryColorName() const { return m.categoryColorName; }
    bool isBalanceAdjustment() const override { return m.isBalanceAdjustment; }
    const QString& kindRawValue() const { return m.kindRawValue; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }
    // Returns a reference into this record: it shows later changes by setAccountID and must not be
    // used after the record is destroyed.
    const std::optional<QString>& accountID() const override { return m.accountID; }
    const std::optional<QString>& currency() const override { return m.currency; }
    std::optional<QString> syncID() const { return m.syncID.value(); }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }

    void setId(const QUuid& v) { assign(m.id, v); }
    void setAmount(double v) { assign(m.amount, v); }
    void setDate(Instant v) { assign(m.date, v); }
    void setNote(const QString& v) { assign(m.note, v); }
    void setCategoryName(const QString& v) { assign(m.categoryName, v); }
    void setCategoryIcon(const QString& v) { assign(m.categoryIcon, v); }
    void setCategoryEmoji(const QString& v) { assign(m.categoryEmoji, v); }
    void setCategoryColorName(const QString& v) { assign(m.categoryColorName, v); }
    void setIsBalanceAdjustment(bool v) { assign(m.isBalanceAdjustment, v); }
    void setKindRawValue(const QString& v) { assign(m.kindRawValue, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }
    void setAccountID(const std::optional<QString>& v) { assign(m.accountID, v); }
    void setCurrency(const std::optional<QString>& v) { assign(m.currency, v); }
    void setSyncID(const std::optional<QString>& v) { assign(m.syncID, OptionalUuidText(v)); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }

    // Converted from the stored text on each call, so setKindRawValue takes effect at once and no
    // second copy can fall out of step.
    TransactionKind kind() const override { return TransactionKinds::fromStored(m.kindRawValue); }
    void setKind(TransactionKind kind) { setKindRawValue(TransactionKinds::rawValue(kind)); }
    QString wireID() const;

private:
    friend struct EntityAccess;
    Data m;
};
