#pragma once

#include "Platform/Instant.h"
#include "Platform/RecordStore/RecordContext.h"

#include <QString>

// A believable, deterministic ledger for screenshots and start-up measurements: `operations`
// operations over the three months before `now` in roubles, dollars (with a rate) and euros
// (without one, so the missing-rate warning shows), three accounts and an archived overdrawn one,
// operations without an account in roubles and euros, a custom category with an emoji, and one
// balance adjustment.
namespace DemoLedger {

void fill(RecordContext& context, int operations, Instant now);

// The id of a demo operation to open in the editor: a plain expense and a balance adjustment.
QString expenseID();
QString adjustmentID();

// This month's limits: one overspent, two partly spent (one of the custom category with its emoji)
// and one of 0. `removeBudgets` takes every budget away again.
void addBudgets(RecordContext& context, Instant now);
void removeBudgets(RecordContext& context);

// Values at the edge of what the screens show: a 40-character category with an emoji, an income
// and an expense of 999 999 999 999,99 (the expense in roubles, with a rate to the base currency), a
// limit of the same size for the long category, and an account with a long name holding as much.
void fillLongValues(RecordContext& context, Instant now);
QString longExpenseID();

} // namespace DemoLedger
