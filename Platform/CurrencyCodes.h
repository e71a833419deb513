#pragma once

#include <QString>

namespace CurrencyCodes {

// Whether `code` (any case) names a currency that ICU knows: three letters with an ISO 4217 entry.
bool isKnown(const QString& code);

} // namespace CurrencyCodes
