#pragma once

#include "Models/DisplayColor.h"

#include <QString>

class FinanceTransaction;

// The badge colour of an operation: its own colour name unless "auto", then its built-in
// category's colour, else forest. Here rather than among the figures because the fallback is one
// of the app's own palette colours.
DisplayColor transactionTint(const FinanceTransaction& transaction);
DisplayColor transactionTint(const QString& colorName, const QString& categoryName);
