/*
 * Stores an account's identity, appearance, currency and list position as one record. The text
 * syncID is its only identifier; there is no separate UUID as in CustomCategory. fields() exposes
 * the Data members under their stored names, getters read them, and setters pass changes to
 * assign.
 */
#pragma once

#include "Platform/RecordStore/Entity.h"

#include <QByteArray>
#include <QString>

#include <optional>

// An account (cash, a card, a deposit). Made on the user's other devices; the watch only receives it.
class FinanceAccount final : public Record {
public:
    // Picks the constructor that leaves the Data defaults untouched, including both times at
    // Instant{}, where the default constructor would put the current time.
    struct Blank {};
    struct Data {
        QString syncID;
        QString name;
        // Kept as plain text with no conversion to an enum in this class, so a kind the program
        // does not know is still held unchanged.
        QString kindRawValue = QStringLiteral("other");
        QString icon = QStringLiteral("creditcard.fill");
        QString colorName = QStringLiteral("indigo");
        // Unset is an empty string here, whereas FinanceTransaction uses an optional for its
        // currency. Code comparing the two has to handle both forms of absence.
        QString currency;
        Instant createdAt{};
        bool isArchived = false;
        // Accounts whose position was not set share 0, so sorting by this value alone does not
        // decide their order among themselves.
        std::int64_t sortOrder = 0;
        std::optional<QByteArray> extraPayload;
        Instant syncUpdatedAt{};
    };

    // The stored names are given separately from the member pointers. Renaming a C++ member leaves
    // the stored name alone, but changing the string changes the name under which the value is
    // described.
    static auto fields()
    {
        return std::tuple{Field{"syncID", &Data::syncID},
                          Field{"name", &Data::name},
                          Field{"kindRawValue", &Data::kindRawValue, true},
                          Field{"icon", &Data::icon, true},
                          Field{"colorName", &Data::colorName, true},
                          Field{"currency", &Data::currency, true},
                          Field{"createdAt", &Data::createdAt},
                          Field{"isArchived", &Data::isArchived},
                          Field{"sortOrder", &Data::sortOrder},
                          Field{"extraPayload", &Data::extraPayload},
                          Field{"syncUpdatedAt", &Data::syncUpdatedAt}};
    }
    static const EntityDescription& entityDescription();
    const EntityDescription& entity() const override { return entityDescription(); }

    FinanceAccount();
    explicit FinanceAccount(Blank) {}
    FinanceAccount(QString syncID, Instant syncUpdatedAt);

    const QString& syncID() const { return m.syncID; }
    const QString& name() const { return m.name; }
    const QString& kindRawValue() const { return m.kindRawValue; }
    const QString& icon() const { return m.icon; }
    const QString& colorName() const { return m.colorName; }
    const QString& currency() const { return m.currency; }
    Instant createdAt() const { return m.createdAt; }
    bool isArchived() const { return m.isArchived; }
    std::int64_t sortOrder() const { return m.sortOrder; }
    const std::optional<QByteArray>& extraPayload() const { return m.extraPayload; }
    Instant syncUpdatedAt() const { return m.syncUpdatedAt; }

    void setSyncID(const QString& v) { assign(m.syncID, v); }
    void setName(const QString& v) { assign(m.name, v); }
    void setKindRawValue(const QString& v) { assign(m.kindRawValue, v); }
    void setIcon(const QString& v) { assign(m.icon, v); }
    void setColorName(const QString& v) { assign(m.colorName, v); }
    void setCurrency(const QString& v) { assign(m.currency, v); }
    void setCreatedAt(Instant v) { assign(m.createdAt, v); }
    void setIsArchived(bool v) { assign(m.isArchived, v); }
    void setSortOrder(std::int64_t v) { assign(m.sortOrder, v); }
    void setExtraPayload(const std::optional<QByteArray>& v) { assign(m.extraPayload, v); }
    void setSyncUpdatedAt(Instant v) { assign(m.syncUpdatedAt, v); }

private:
    // m is private, and the member pointers from fields() need a Data object to work on; this
    // friendship lets EntityAccess reach it.
    friend struct EntityAccess;
    Data m;
};
