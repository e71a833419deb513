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

    // The name as the screens show it: a built-in category's in the language the texts are shown in,
    // any other's as it is. `name` is what records store, written the same in every language, so
    // that every device reads the same records.
    QString shownName() const;
    // A category name a record stores, as the screens show it: a built-in category's in the language
    // the texts are shown in, any other as it is.
    static QString shownNameOf(const QString& storedName);

    static const std::vector<FinanceCategory>& expenseCategories();
    static const std::vector<FinanceCategory>& incomeCategories();

    // The first built-in category (expense table first) whose name equals `name` exactly.
    static std::optional<FinanceCategory> find(const QString& name);

    // The display colour of a colour name; unknown names, "auto" and "" give indigo.
    static DisplayColor color(const QString& name);
};
