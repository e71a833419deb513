/*
 * Lets the user type the balance they really have and books the difference to the calculated one
 * as an income or expense. refresh() keeps the calculated total in m_currentCents, and appear()
 * copies it into the form as the starting amount. The keypad methods edit m_desiredText and pass
 * it through setDesiredText(), which keeps the number m_desired in step with the text. save()
 * works out the difference in cents and inserts one transaction for it.
 */
#include "App/BalanceAdjustmentModel.h"

#include "App/HomeScreenModel.h"
#include "Models/FinanceTransaction.h"
#include "Platform/DeviceLocale.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/Money.h"

#include <QLocale>
#include <QUuid>

#include <cmath>

namespace {

QLocale deviceLocale() { return QLocale(DeviceLocale::current()); }

// The form's text uses this sign in every locale, so the checks for a leading minus need to know
// only one character.
QString minusSign() { return QStringLiteral("-"); }

} // namespace

BalanceAdjustmentModel::BalanceAdjustmentModel(QObject* parent)
    : ScreenModel(parent),
      m_transactions(queries().add<LiveRows<TransactionValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<TransactionValues>>(context, TransactionValues::reading()); })),
      m_transfers(queries().add<LiveRows<TransferValues>>(
          [](RecordContext& context) { return std::make_unique<LiveRows<TransferValues>>(context, TransferValues::reading()); }))
{
    connect(&queries(), &ScreenQueries::changed, this, &BalanceAdjustmentModel::scheduleRefresh);
    connect(this, &ScreenModel::contextChanged, this, &BalanceAdjustmentModel::scheduleRefresh);
    // The difference shown depends on the total as well as on the typed amount, so a new total
    // also counts as a change of the form.
    connect(this, &BalanceAdjustmentModel::totalChanged, this, &BalanceAdjustmentModel::formChanged);
    refresh();
    appear();
}

BalanceAdjustmentModel::~BalanceAdjustmentModel() = default;

// Repeats what the constructor did, so the amount offered starts from the total as it is now.
void BalanceAdjustmentModel::componentComplete()
{
    refresh();
    appear();
}

void BalanceAdjustmentModel::storeAttached()
{
    refresh();
    appear();
}

// Gathers several changes into one refresh. The flag is checked again when the queued call runs,
// because a direct refresh() in the meantime clears it and leaves nothing to do.
void BalanceAdjustmentModel::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        if (m_refreshScheduled)
            refresh();
    }, Qt::QueuedConnection);
}

// Updates only the calculated total. The typed amount is left alone, so a change in the store does
// not overwrite what the user is entering.
void BalanceAdjustmentModel::refresh()
{
    m_refreshScheduled = false;
    static const std::vector<TransactionValues> noTransactions;
    static const std::vector<TransferValues> noTransfers;
    // Amounts without a rate are left out, as on the home screen; nothing here warns of them.
    m_currentCents = FinanceCalculations::totalBalance(m_transactions ? m_transactions->rows() : noTransactions,
                                                       m_transfers ? m_transfers->rows() : noTransfers, context())
                         .cents;
    Q_EMIT totalChanged();
}

QString BalanceAdjustmentModel::baseCode() const { return context().converter().base(); }

QString BalanceAdjustmentModel::currentText() const { return formattedCurrency(current(), baseCode()); }

void BalanceAdjustmentModel::appear()
{
    setDesired(current());
    // Must follow setDesired(), which clears the flag. While it is set, the next digit replaces
    // the offered amount instead of extending it.
    m_startsNewAmount = true;
}

// Writes the number the way the keypad would: no group separators, the locale's decimal separator
// and a plain minus. The locale's own negative sign may be another character, which the sign
// checks would not recognise. A value that is not finite leaves the text empty.
void BalanceAdjustmentModel::setDesired(double desired)
{
    QLocale locale = deviceLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    m_desired = desired;
    m_desiredText = std::isfinite(desired) ? locale.toString(desired, 'f', QLocale::FloatingPointShortest) : QString();
    m_desiredText.replace(locale.negativeSign(), minusSign());
    m_startsNewAmount = false;
    Q_EMIT formChanged();
}

QString BalanceAdjustmentModel::desiredValue() const { return formattedCurrency(m_desired, baseCode()); }

QString BalanceAdjustmentModel::decimalSeparator() const { return deviceLocale().decimalPoint(); }

// Parses in the C locale after turning the decimal separator into a point, so "12,5" in a comma
// locale becomes 12.5. Text that is no number, such as an empty one or a lone minus, counts as 0
// but stays as typed.
void BalanceAdjustmentModel::setDesiredText(const QString& text)
{
    m_desiredText = text;
    m_startsNewAmount = false;
    QString plain = text;
    plain.replace(decimalSeparator(), QStringLiteral("."));
    bool ok = false;
    const double value = QLocale::c().toDouble(plain, &ok);
    m_desired = ok ? value : 0;
    Q_EMIT formChanged();
}

// With a fresh amount only the sign survives: "-250" and then 7 gives "-7". Otherwise the digit is
// appended, unless the text or its fraction is already full.
void BalanceAdjustmentModel::typeDigit(int digit)
{
    if (digit < 0 || digit > 9)
        return;
    const bool negative = m_desiredText.startsWith(minusSign());
    QString text = m_startsNewAmount ? (negative ? minusSign() : QString()) : m_desiredText;
    // The fraction's length is what follows the separator: "12,3" has 4 − 2 − 1 = 1 digit.
    const qsizetype separatorAt = text.indexOf(decimalSeparator());
    if (text.size() >= maximumTextLength
        || (separatorAt >= 0 && text.size() - separatorAt - decimalSeparator().size() >= maximumFractionDigits))
        return;
    const QString typed = QString::number(digit);
    // A lone zero gives way to the digit, so "0" and then 5 becomes "5", and "-0" becomes "-5".
    if (text == QLatin1String("0") || text == minusSign() + u'0')
        text.chop(1);
    setDesiredText(text + typed);
}

void BalanceAdjustmentModel::typeSeparator()
{
    const bool negative = m_desiredText.startsWith(minusSign());
    QString text = m_startsNewAmount ? (negative ? minusSign() : QString()) : m_desiredText;
    const QString separator = decimalSeparator();
    // A second separator is refused, as is one that would leave no room for a digit after it.
    if (text.contains(separator) || text.size() + separator.size() >= maximumTextLength)
        return;
    // Puts a zero before a leading separator: an empty text becomes "0," and "-" becomes "-0,"
    // where the comma is the separator.
    if (text.isEmpty() || text == minusSign())
        text += u'0';
    setDesiredText(text + separator);
}

void BalanceAdjustmentModel::deleteBackward()
{
    if (!m_desiredText.isEmpty())
        setDesiredText(m_desiredText.chopped(1));
}

// setDesiredText() clears m_startsNewAmount, so the flag is saved and put back. Changing the sign
// of the offered amount thus still lets the next digit replace it.
void BalanceAdjustmentModel::toggleSign()
{
    const bool startsNew = m_startsNewAmount;
    setDesiredText(m_desiredText.startsWith(minusSign()) ? m_desiredText.mid(minusSign().size()) : minusSign() + m_desiredText);
    m_startsNewAmount = startsNew;
}

void BalanceAdjustmentModel::setNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    Q_EMIT formChanged();
}

// Half a cent is the threshold, so rounding noise between two doubles does not show as a
// difference.
bool BalanceAdjustmentModel::showsDifference() const { return std::abs(m_desired - current()) >= 0.005; }

QString BalanceAdjustmentModel::differenceText() const
{
    const double difference = m_desired - current();
    return HomeScreenModel::signedAmount(difference > 0, std::abs(difference), baseCode());
}

std::int64_t BalanceAdjustmentModel::differenceCents() const
{
    // From the two amounts in cents, not from the difference of two doubles: that can round to a cent
    // less (0.045 − 0.01 is 0.034999…), and the total would miss the typed amount.
    std::int64_t difference = 0;
    // A difference too large for 64 bits is reported as 0 rather than as a wrapped number.
    if (__builtin_sub_overflow(Money::cents(m_desired), m_currentCents, &difference))
        return 0;
    return difference;
}

bool BalanceAdjustmentModel::save()
{
    if (!canSave() || !store())
        return false;
    const std::int64_t cents = differenceCents();
    // The amount is stored without a sign and the kind carries the direction. Going from 100.00 to
    // 80.00 gives −2000 cents, booked as an expense of 20.00.
    const double amount = static_cast<double>(cents < 0 ? -cents : cents) / 100.0;
    const TransactionKind kind = m_desired > current() ? TransactionKind::income : TransactionKind::expense;
    // The base currency is recorded only when there is an account client that supports accounts;
    // otherwise the field stays absent.
    const std::optional<QString> currency = account() && account()->supportsAccounts() ? std::optional<QString>(baseCode())
                                                                                       : std::nullopt;
    const Instant now = Clock::now();
    const QUuid id = QUuid::createUuid();
    auto created = std::make_shared<FinanceTransaction>(id, amount, now, m_note.isEmpty() ? defaultNote : m_note, categoryName,
                                                        categoryIcon, QString(), categoryColorName, true, kind, std::nullopt,
                                                        currency, now);
    // The sync ID is the record's own UUID in lower case without braces, set before the insert so
    // that the context receives the record with it.
    created->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    store()->context().insert(created);
    return true;
}
