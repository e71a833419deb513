#pragma once

#include "Models/DisplayColor.h"

#include <QString>

#include <optional>
#include <vector>

// A category as the screens offer it: one of the built-in tables or a custom category.
struct FinanceCategory {
    QString id;
    QString name;
    QString icon;
    QString emoji;
    QString colorName;

    friend bool operator==(const FinanceCategory&, const FinanceCategory&) = default;

    static const std::vector<FinanceCategory>& expenseCategories();
    static const std::vector<FinanceCategory>& incomeCategories();

    // The first built-in category (expense table first) whose name equals `name` exactly.
    static std::optional<FinanceCategory> find(const QString& name);

    // The display colour of a colour name; unknown names, "auto" and "" give indigo.
    static DisplayColor color(const QString& name);
};
