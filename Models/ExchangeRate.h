/*
 * Stores a currency rate as a record identified by text. The Data members are listed for storage
 * in fields(), read through plain getters and changed through assign. No arithmetic is done here,
 * so code that converts money has to parse the rate itself.
 */
#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A quoted rate: one unit of `from` is worth `rate` units of `to`. The rate stays the text received.
class ExchangeRate final : public Record {
public:
    // Selects the constructor that reads no clock, leaving date and syncUpdatedAt at Instant{}.
    struct Blank {};
    struct Data {
        QString syncID;
        QString from;
        QString to;
        // Empty until set, which is not the same as a rate of zero. The direction matters: with a
        // rate of "4", 10 units of from are 40 units of to, and the reverse pair would need
        // "0.25". As text, "4" and "4.0" are different values.
        QString rate;
        Instant date{};
        std::optional<QByteArray> extraPayload;
        Instant syncUpdatedAt{};
    };

    static auto fields()
    {
        return std::tuple{Field{"syncID", &Data::syncID},
                          Field{"from", &Data::from, true},
                          Field{"to", &Data::to, true},
                          Field{"rate", &Data::rate},
                          Field{"date", &Data::date},
                          Field{"extraPayload", &Data::extraPayload},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    ExchangeRate();
    explicit ExchangeRate(Blank) {}
    ExchangeRate(QString syncID, Instant syncUpdatedAt);

    const QString& syncID() const { return m.syncID; }
    const QString& from() const { return m.from; }
    const QString& to() const { return m.to; }
    const QString& rate() const { return m.rate; }
    Instant date() const { return m.date; }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }

    void setSyncID(const QString& v) { assign(m.syncID, v); }
    void setFrom(const QString& v) { assign(m.from, v); }
    void setTo(const QString& v) { assign(m.to, v); }
    void setRate(const QString& v) { assign(m.rate, v); }
    void setDate(Instant v) { assign(m.date, v); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }

private:
    friend struct EntityAccess;
    Data m;
};
