#pragma once

#include <QString>

// An amount in major units as currency text in the device's current locale, with the narrow
// symbol: no fraction digits when it is a whole number of units, exactly two otherwise ("1 500 ₽",
// "12,50 $" in ru_RU). Rounds halves away from zero, like the cents.
QString formattedCurrency(double amount, const QString& code);

// A number rounded to a whole (halves away from zero) as the device's current locale writes it
// ("-50", "1 234" in ru_RU).
QString formattedWholeNumber(double value);
