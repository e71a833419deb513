#pragma once

#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Platform/DateInterval.h"
#include "Utilities/CurrencyContext.h"

#include <cstdint>
#include <memory>
#include <vector>

// A deterministic ledger as the live queries hand it to the finance figures: operations spread over
// the last three years in five currencies (RUB base, USD quoted directly, EUR quoted inversely, GBP
// with a long rate, KZT without any rate), on ten accounts or none, plus transfers between them.
// Every record owns its texts, as records read from the store do, so memory is laid out as the
// screens get it.
struct MoneyBenchLedger {
    std::vector<std::shared_ptr<FinanceTransaction>> transactions;
    std::vector<std::shared_ptr<FinanceTransfer>> transfers;
    CurrencyContext context;
    DateInterval thisMonth;
    DateInterval lastTwelveMonths;
};

MoneyBenchLedger makeMoneyBenchLedger(int transactions, int transfers, std::uint32_t seed = 7);
