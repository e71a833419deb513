/*
 * Resolves a badge colour by name. The comparison with "auto" is exact, so an empty colour name
 * also goes to FinanceCategory::color(); only "auto" reaches the category lookup and its forest
 * fallback.
 */
#include "App/ScreenKit/TransactionTint.h"

#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Shared/TalliskPalette.h"

DisplayColor transactionTint(const FinanceTransaction& transaction)
{
    return transactionTint(transaction.categoryColorName(), transaction.categoryName());
}

DisplayColor transactionTint(const QString& colorName, const QString& categoryName)
{
    if (colorName != QLatin1String("auto"))
        return FinanceCategory::color(colorName);
    if (auto category = FinanceCategory::find(categoryName))
        return FinanceCategory::color(category->colorName);
    return TalliskPalette::forest();
}
