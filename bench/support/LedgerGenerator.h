#pragma once

#include "Platform/RecordStore/RecordContext.h"

#include <cstdint>

// Fills a store with a deterministic ledger: `transactions` operations spread over the last three
// years in five currencies, and `others` accounts, transfers and exchange rates each.
void fillLedger(RecordContext& context, int transactions, int others, std::uint32_t seed = 42);

// Resident memory of this process, in bytes.
std::int64_t residentBytes();
