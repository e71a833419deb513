/*
 * Holds the built-in expense and income categories and resolves category names and colour names.
 * Records store a category's name, so find() goes from that name back to a table row, and
 * shownNameOf() uses the row to get the translated text. The searches go through the expense table
 * before the income table. The tables and the colour map are built once, on first use, and are not
 * changed afterwards.
 */
#include "Models/FinanceCategory.h"

#include <QCoreApplication>
#include <QHash>

const std::vector<FinanceCategory>& FinanceCategory::expenseCategories()
{
    // Row order is id, name, icon, emoji, colorName. QT_TRANSLATE_NOOP only marks the name for
    // translation and leaves the text as written, so the table does not depend on the current
    // language. The name is both the stored key and the translation source: rewording it would cut
    // off existing records and existing translations.
    static const std::vector<FinanceCategory> table{
        {QStringLiteral("food"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Продукты")), QStringLiteral("cart.fill"), QString(), QStringLiteral("orange")},
        {QStringLiteral("transport"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Транспорт")), QStringLiteral("car.fill"), QString(), QStringLiteral("blue")},
        {QStringLiteral("home"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Дом")), QStringLiteral("house.fill"), QString(), QStringLiteral("indigo")},
        {QStringLiteral("entertainment"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Развлечения")), QStringLiteral("gamecontroller.fill"), QString(), QStringLiteral("pink")},
        {QStringLiteral("health"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Здоровье")), QStringLiteral("cross.case.fill"), QString(), QStringLiteral("red")},
        {QStringLiteral("shopping"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Покупки")), QStringLiteral("bag.fill"), QString(), QStringLiteral("purple")},
        {QStringLiteral("subscriptions"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Подписки")), QStringLiteral("repeat"), QString(), QStringLiteral("cyan")},
        {QStringLiteral("education"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Образование")), QStringLiteral("book.fill"), QString(), QStringLiteral("mint")},
        {QStringLiteral("other-expense"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Другое")), QStringLiteral("ellipsis.circle.fill"), QString(), QStringLiteral("gray")},
    };
    return table;
}

const std::vector<FinanceCategory>& FinanceCategory::incomeCategories()
{
    // The last row has the same name as the last expense row, so the name alone cannot tell them
    // apart; the ids can.
    static const std::vector<FinanceCategory> table{
        {QStringLiteral("salary"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Зарплата")), QStringLiteral("banknote.fill"), QString(), QStringLiteral("green")},
        {QStringLiteral("freelance"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Подработка")), QStringLiteral("laptopcomputer"), QString(), QStringLiteral("teal")},
        {QStringLiteral("investments"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Инвестиции")), QStringLiteral("chart.line.uptrend.xyaxis"), QString(), QStringLiteral("blue")},
        {QStringLiteral("gift"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Подарок")), QStringLiteral("gift.fill"), QString(), QStringLiteral("pink")},
        {QStringLiteral("other-income"), QStringLiteral(QT_TRANSLATE_NOOP("FinanceCategory", "Другое")), QStringLiteral("plus.circle.fill"), QString(), QStringLiteral("gray")},
    };
    return table;
}

QString FinanceCategory::shownName() const
{
    // Both id and name must match. A custom category that a user gave a built-in name has an id
    // starting with "custom-", so its name is left as typed.
    for (const auto* table : {&expenseCategories(), &incomeCategories()})
        for (const FinanceCategory& builtIn : *table)
            if (builtIn.id == id && builtIn.name == name)
                return QCoreApplication::translate("FinanceCategory", name.toUtf8().constData());
    return name;
}

QString FinanceCategory::shownNameOf(const QString& storedName)
{
    // A stored name comes without an id, so any text equal to a built-in name is translated. For
    // the name shared by both tables the expense row is found, but the shown text is the same
    // because the source text and context are the same.
    const std::optional<FinanceCategory> builtIn = find(storedName);
    return builtIn ? builtIn->shownName() : storedName;
}

std::optional<FinanceCategory> FinanceCategory::find(const QString& name)
{
    // The table order decides duplicates: "Другое" returns other-expense with its ellipsis icon,
    // even when the record is an income. The result is a copy, so changing it does not affect the
    // table.
    for (const auto* table : {&expenseCategories(), &incomeCategories()})
        for (const FinanceCategory& category : *table)
            if (category.name == name)
                return category;
    return std::nullopt;
}

DisplayColor FinanceCategory::color(const QString& name)
{
    using S = DisplayColor::System;
    // Names match exactly, including case: "red" gives the system red, but "Red" gives the
    // fallback. System colours are left for the UI to resolve, while "coral" carries fixed
    // components of 0.98, 0.38 and 0.38.
    static const QHash<QString, DisplayColor> colors{
        {QStringLiteral("red"), DisplayColor::named(S::Red)},
        {QStringLiteral("orange"), DisplayColor::named(S::Orange)},
        {QStringLiteral("yellow"), DisplayColor::named(S::Yellow)},
        {QStringLiteral("green"), DisplayColor::named(S::Green)},
        {QStringLiteral("mint"), DisplayColor::named(S::Mint)},
        {QStringLiteral("teal"), DisplayColor::named(S::Teal)},
        {QStringLiteral("cyan"), DisplayColor::named(S::Cyan)},
        {QStringLiteral("blue"), DisplayColor::named(S::Blue)},
        {QStringLiteral("purple"), DisplayColor::named(S::Purple)},
        {QStringLiteral("pink"), DisplayColor::named(S::Pink)},
        {QStringLiteral("gray"), DisplayColor::named(S::Gray)},
        {QStringLiteral("coral"), DisplayColor::rgb(0.98, 0.38, 0.38)},
        {QStringLiteral("peach"), DisplayColor::rgb(1.0, 0.58, 0.38)},
        {QStringLiteral("gold"), DisplayColor::rgb(0.9, 0.64, 0.08)},
        {QStringLiteral("lime"), DisplayColor::rgb(0.52, 0.78, 0.16)},
        {QStringLiteral("forest"), DisplayColor::rgb(0.1, 0.48, 0.3)},
        {QStringLiteral("turquoise"), DisplayColor::rgb(0.05, 0.67, 0.63)},
        {QStringLiteral("sky"), DisplayColor::rgb(0.18, 0.62, 0.91)},
        {QStringLiteral("navy"), DisplayColor::rgb(0.12, 0.25, 0.52)},
        {QStringLiteral("lavender"), DisplayColor::rgb(0.55, 0.4, 0.85)},
        {QStringLiteral("magenta"), DisplayColor::rgb(0.82, 0.16, 0.55)},
        {QStringLiteral("brown"), DisplayColor::rgb(0.48, 0.31, 0.2)},
        {QStringLiteral("slate"), DisplayColor::rgb(0.3, 0.36, 0.45)},
    };
    // "indigo" has no row and is answered by this default, so changing the fallback would also
    // change what "indigo" means.
    return colors.value(name, DisplayColor::named(S::Indigo));
}
