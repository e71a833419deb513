#pragma once

#include <QString>

class CurrencyContext;
class FinanceTransaction;

// An operation's amount as the lists show it: "+" for income, "−" (U+2212) otherwise, and the
// stored amount in the operation's own currency.
QString signedAmount(const FinanceTransaction& transaction, const CurrencyContext& context);
QString signedAmount(bool isIncome, double amount, const QString& currency);
