#pragma once

#include "App/ScreenKit/Keypad.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Platform/RecordStore/LiveRows.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

// The balance adjustment: the total balance now, the balance the user really has, and the one
// operation that books the difference. The total comes from the plain values of all operations and
// transfers and follows the store and the currency context, with the home card's warning when it
// leaves currencies out; what was typed stays until the screen is shown again.
class BalanceAdjustmentModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double current READ current NOTIFY totalChanged)
    Q_PROPERTY(QString currentText READ currentText NOTIFY totalChanged)
    // The currencies the total leaves out for want of a rate ("нет курса EUR→RUB"), or empty: a
    // correction booked against such a total overshoots once the rate arrives.
    Q_PROPERTY(QString missingRateWarning READ missingRateWarning NOTIFY totalChanged)
    Q_PROPERTY(double desired READ desired WRITE setDesired NOTIFY formChanged)
    // What the keypad shows: the typed amount in the locale's number format, "-" before a negative one.
    Q_PROPERTY(QString desiredText READ desiredText NOTIFY formChanged)
    Q_PROPERTY(QString desiredValue READ desiredValue NOTIFY formChanged)
    // The keypad of the wanted total. The first key after the screen appeared starts a new amount.
    Q_PROPERTY(Keypad* keypad READ keypad CONSTANT)
    Q_PROPERTY(bool showsDifference READ showsDifference NOTIFY formChanged)
    Q_PROPERTY(QString differenceText READ differenceText NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)

public:
    static inline const QString defaultNote = QStringLiteral("Ручная корректировка баланса");
    static inline const QString categoryName = QStringLiteral("Корректировка");
    static inline const QString categoryIcon = QStringLiteral("slider.horizontal.3");
    static inline const QString categoryColorName = QStringLiteral("indigo");

    explicit BalanceAdjustmentModel(QObject* parent = nullptr);
    ~BalanceAdjustmentModel() override;

    double current() const { return static_cast<double>(m_currentCents) / 100.0; }
    QString currentText() const;
    const QString& missingRateWarning() const { return m_missingRateWarning; }
    double desired() const { return m_desired; }
    void setDesired(double desired);
    QString desiredText() const;
    QString desiredValue() const;
    Keypad* keypad() { return &m_keypad; }
    const QString& note() const { return m_note; }
    void setNote(const QString& note);

    // |desired − current| is at least half a cent (false for a difference that is not a number).
    bool showsDifference() const;
    QString differenceText() const;
    bool canSave() const { return showsDifference() && differenceCents() != 0; }

    // The screen appears: what the user has starts as the total, so there is no difference yet.
    Q_INVOKABLE void appear();

    Q_INVOKABLE void toggleSign();

    // Books the difference as one balance adjustment. False when there is none to book.
    Q_INVOKABLE bool save();

    void componentComplete() override;

Q_SIGNALS:
    void totalChanged();
    void formChanged();

protected:
    void storeAttached() override;
    void recompute() override;

private:
    // The cents the total must move by so that it equals `desired` to the cent.
    std::int64_t differenceCents() const;
    QString baseCode() const;
    // The keypad changed what it shows: the amount follows it.
    void typed();

    // The operations are summed afresh from the store at each change, none kept.
    ScreenQueries::Handle<LiveChanges> m_transactions;
    ScreenQueries::Handle<LiveRows<TransferValues>> m_transfers;
    std::int64_t m_currentCents = 0;
    QString m_missingRateWarning;

    double m_desired = 0;
    // The keypad has no minus: the sign is kept beside what it typed.
    Keypad m_keypad;
    bool m_negative = false;
    QString m_note;
};
