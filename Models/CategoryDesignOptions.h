#pragma once

#include <QStringList>

// The fixed choices the category editor offers, in the order it offers them.
struct CategoryDesignOptions {
    static const QStringList& emojis();
    // Symbol names, drawn through the symbol table.
    static const QStringList& icons();
    // Colour names, resolved by FinanceCategory::color.
    static const QStringList& colors();
};
