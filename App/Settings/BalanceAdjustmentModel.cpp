/*
 * Computes the total balance, lets the user enter the balance they want, and books the gap as one
 * operation. Query and currency changes schedule recompute(), which folds operations and transfers
 * into m_currentCents and emits totalChanged. The form side keeps m_desired, its sign and the
 * keypad text in step, and is reset to the total only by appear(). save() works from cents, so the
 * total and the wanted amount meet exactly.
 */
#include "App/Settings/BalanceAdjustmentModel.h"

#include "App/ScreenKit/UiLogging.h"
#include "Models/FinanceTransaction.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/Money.h"
#include "Utilities/SignedAmount.h"

#include <QUuid>

#include <cmath>

namespace {

QString minusSign() { return QStringLiteral("-"); }

} // namespace

// Both queries are declared before any store is known and get built once one arrives. totalChanged
// is forwarded to formChanged because the difference and canSave depend on the total as well as on
// the typed amount.
BalanceAdjustmentModel::BalanceAdjustmentModel(QObject* parent)
    : ScreenModel(parent),
      m_transactions(queries().add<LiveChanges>(
          [](RecordContext& context) { return std::make_unique<LiveChanges>(context, FinanceTransaction::entityDescription()); })),
      m_transfers(queries().add<LiveRows<TransferValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<TransferValues>>(context, TransferValues::reading()); }))
{
    connect(&queries(), &ScreenQueries::changed, this, &BalanceAdjustmentModel::scheduleRefresh);
    connect(&m_keypad, &Keypad::typed, this, &BalanceAdjustmentModel::typed);
    connect(this, &ScreenModel::contextChanged, this, &BalanceAdjustmentModel::scheduleRefresh);
    connect(this, &BalanceAdjustmentModel::totalChanged, this, &BalanceAdjustmentModel::formChanged);
    refresh();
    appear();
}

BalanceAdjustmentModel::~BalanceAdjustmentModel() = default;

// The base call refreshes the total first; appear() then copies it into the form, replacing a
// desired value set while the component was being created.
void BalanceAdjustmentModel::componentComplete()
{
    ScreenModel::componentComplete();
    appear();
}

// Refreshes at once rather than scheduling, because appear() copies the total straight away and
// would otherwise start the form from the previous store's figure. This also answers the refresh
// that the queries' own change signal may have queued.
void BalanceAdjustmentModel::storeAttached()
{
    refresh();
    appear();
}

void BalanceAdjustmentModel::recompute()
{
    // Amounts without a rate are left out, as on the home screen, which says so here too.
    FinanceCalculations::TotalBalanceFold fold(context());
    // Without a store both handles are empty and the fold keeps its starting result.
    if (m_transactions) {
        try {
            m_transactions->forEachRow(TransactionValues::balanceReading(), [&](const TransactionValues& entry) { fold.add(entry); });
        } catch (const StoreError& error) {
            // The balance shown stays as it was; the store's line says what is wrong.
            qCWarning(uiLog) << "The balance could not be read:" << error.what();
            return;
        }
    }
    if (m_transfers)
        for (const TransferValues& transfer : m_transfers->rows())
            fold.addTransfer(transfer);
    const MoneyTotal& total = fold.result();
    m_currentCents = total.cents;
    m_missingRateWarning = context().missingRateWarning(total.missing).value_or(QString());
    Q_EMIT totalChanged();
}

QString BalanceAdjustmentModel::baseCode() const { return context().converter().base(); }

QString BalanceAdjustmentModel::currentText() const { return formattedCurrency(current(), baseCode()); }

void BalanceAdjustmentModel::appear() { setDesired(current()); }

// The keypad receives only the magnitude: for -12.5 it shows 12.5 and m_negative carries the sign.
void BalanceAdjustmentModel::setDesired(double desired)
{
    m_desired = desired;
    m_negative = desired < 0;
    m_keypad.entry().show(std::abs(desired));
    Q_EMIT formChanged();
}

QString BalanceAdjustmentModel::desiredText() const
{
    const QString& typed = m_keypad.entry().text();
    return m_negative ? minusSign() + typed : typed;
}

QString BalanceAdjustmentModel::desiredValue() const { return formattedCurrency(m_desired, baseCode()); }

// Reapplies the kept sign to the unsigned keypad value: 30 typed while m_negative is set gives
// -30.
void BalanceAdjustmentModel::typed()
{
    const double value = m_keypad.entry().value();
    m_desired = m_negative ? -value : value;
    Q_EMIT formChanged();
}

// The flag flips along with the amount, so choosing minus at zero still makes the next typed
// amount negative.
void BalanceAdjustmentModel::toggleSign()
{
    m_negative = !m_negative;
    m_desired = -m_desired;
    Q_EMIT formChanged();
}

void BalanceAdjustmentModel::setNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT formChanged();
}

bool BalanceAdjustmentModel::showsDifference() const { return std::abs(m_desired - current()) >= 0.005; }

QString BalanceAdjustmentModel::differenceText() const
{
    const double difference = m_desired - current();
    return signedAmount(difference > 0, std::abs(difference), baseCode());
}

// With 120.50 wanted and m_currentCents at 10000 this gives 12050 - 10000 = 2050. An overflowing
// subtraction gives 0, which canSave() treats as nothing to book.
std::int64_t BalanceAdjustmentModel::differenceCents() const
{
    // From the two amounts in cents, not from the difference of two doubles: that can round to a cent
    // less (0.045 − 0.01 is 0.034999…), and the total would miss the typed amount.
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(Money::cents(m_desired), m_currentCents, &difference))
        return 0;
    return difference;
}

bool BalanceAdjustmentModel::save()
{
    if (!canSave() || !store())
        return false;
    const std::int64_t cents = differenceCents();
    // The amount is stored without a sign and the kind carries the direction: going from 100.00 to
    // 80.00 gives -2000 cents, booked as an expense of 20.00.
    const double amount = static_cast<double>(cents < 0 ? -cents : cents) / 100.0;
    const TransactionKind kind = m_desired > current() ? TransactionKind::income : TransactionKind::expense;
    // The currency is named only when the client supports accounts; otherwise the operation is
    // left without one.
    const std::optional<QString> currency = account() && account()->supportsAccounts() ? std::optional<QString>(baseCode())
                                                                                       : std::nullopt;
    const Instant now = ServerAccountStore::localChangeStamp(account());
    const QUuid id = QUuid::createUuid();
    auto created = std::make_shared<FinanceTransaction>(id, amount, now, m_note.isEmpty() ? defaultNote : m_note, categoryName,
                                                        categoryIcon, QString(), categoryColorName, true, kind, std::nullopt,
                                                        currency, now);
    // The sync ID is the record's own UUID in lower case without braces, so both identify the same
    // operation.
    created->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    store()->context().insert(created);
    return true;
}
