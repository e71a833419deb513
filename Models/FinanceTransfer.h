/*
 * Stores a transfer between accounts and offers it to balance code through the LedgerTransfer
 * interface. That interface is given both account ids and both amounts; the date, note and sync
 * values are available only on this class. The values sit in Data, are listed by fields() and
 * change through assign.
 */
#pragma once

#include "Models/LedgerEntry.h"
#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A movement of money between two accounts. Received by sync only.
class FinanceTransfer final : public Record, public LedgerTransfer {
public:
    // Selects the constructor that leaves the texts empty, the amount at 0 and the times at
    // Instant{}, without reading the clock.
    struct Blank {};
    struct Data {
        QString syncID;
        // Both account ids are plain text that starts empty, so an empty id means not set. The
        // two-argument constructor does not fill them; the caller has to.
        QString fromAccountID;
        QString toAccountID;
        double amount = 0;
        // Lets the receiving side have its own figure, for example 100 leaving one account and 90
        // arriving in the other. An absent value is not 0, so check it before reading it.
        std::optional<double> toAmount;
        Instant date{};
        QString note;
        std::optional<QByteArray> extraPayload;
        Instant syncUpdatedAt{};
    };

    static auto fields()
    {
        return std::tuple{Field{"syncID", &Data::syncID},
                          Field{"fromAccountID", &Data::fromAccountID, true},
                          Field{"toAccountID", &Data::toAccountID, true},
                          Field{"amount", &Data::amount},
                          Field{"toAmount", &Data::toAmount},
                          Field{"date", &Data::date},
                          Field{"note", &Data::note, true},
                          Field{"extraPayload", &Data::extraPayload},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    FinanceTransfer();
    explicit FinanceTransfer(Blank) {}
    FinanceTransfer(QString syncID, Instant syncUpdatedAt);

    const QString& syncID() const { return m.syncID; }
    const QString& fromAccountID() const override { return m.fromAccountID; }
    const QString& toAccountID() const override { return m.toAccountID; }
    double amount() const override { return m.amount; }
    const std::optional<double>& toAmount() const override { return m.toAmount; }
    // Not an override, unlike FinanceTransaction::date(), so code that needs the date must hold a
    // FinanceTransfer rather than a LedgerTransfer.
    Instant date() const { return m.date; }
    const QString& note() const { return m.note; }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }

    void setSyncID(const QString& v) { assign(m.syncID, v); }
    void setFromAccountID(const QString& v) { assign(m.fromAccountID, v); }
    void setToAccountID(const QString& v) { assign(m.toAccountID, v); }
    void setAmount(double v) { assign(m.amount, v); }
    // Passing std::nullopt clears the separate amount, while passing 0 stores a real zero.
    void setToAmount(const std::optional<double>& v) { assign(m.toAmount, v); }
    void setDate(Instant v) { assign(m.date, v); }
    void setNote(const QString& v) { assign(m.note, v); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }

private:
    friend struct EntityAccess;
    Data m;
};
