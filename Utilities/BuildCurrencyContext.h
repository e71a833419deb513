#pragma once

#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/SyncRecord.h"
#include "Utilities/CurrencyContext.h"

#include <memory>
#include <vector>

// The shared context from what the store holds, rebuilt whole whenever any input changes:
// - `baseCurrencySettings`: the SyncRecords with entity "setting" and record id "baseCurrency". The
//   first one's text value is the base, even an empty text;
// - otherwise `currencyCodePreference`, the "currencyCode" preference (the caller's default is "RUB");
// - every account, archived ones too, and every exchange rate as a quote;
// - `asOf`: now, which decides which quotes are already valid.
CurrencyContext buildCurrencyContext(const std::vector<std::shared_ptr<SyncRecord>>& baseCurrencySettings,
                                     const std::vector<std::shared_ptr<FinanceAccount>>& accounts,
                                     const std::vector<std::shared_ptr<ExchangeRate>>& rates,
                                     const QString& currencyCodePreference, Instant asOf);
