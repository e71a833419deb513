#pragma once

#include <QString>

// The spending of one category in a period. The name is the row's identity; icon, emoji and colour
// come from the category's first operation.
struct CategorySpending {
    QString name;
    QString icon;
    QString emoji;
    QString colorName;
    // Base-currency major units (whole cents ÷ 100).
    double amount = 0;

    friend bool operator==(const CategorySpending&, const CategorySpending&) = default;
};
