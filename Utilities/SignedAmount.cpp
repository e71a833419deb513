/*
 * Puts an operation's sign before its formatted amount. The sign comes from the kind, not from the
 * amount: whatever is not income gets the minus.
 */
#include "Utilities/SignedAmount.h"

#include "Models/FinanceTransaction.h"
#include "Utilities/CurrencyContext.h"
#include "Utilities/CurrencyFormatting.h"

QString signedAmount(const FinanceTransaction& transaction, const CurrencyContext& context)
{
    return signedAmount(transaction.kindRawValue() == QLatin1String("income"), transaction.amount(), context.currency(transaction));
}

QString signedAmount(bool isIncome, double amount, const QString& currency)
{
    return (isIncome ? QStringLiteral("+") : QStringLiteral("\u2212")) + formattedCurrency(amount, currency);
}
