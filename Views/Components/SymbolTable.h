#pragma once

#include <QString>

#include <utility>
#include <vector>

// Symbol names as the records and screens carry them, drawn with the Material Icons font.
namespace SymbolTable {

struct Glyph {
    // The Material Icons name, kept to check the table against the font's own list.
    const char* materialName;
    char16_t codePoint;
};

// Every symbol name the app knows, with its glyph.
const std::vector<std::pair<QString, Glyph>>& entries();

// The glyph of `symbolName`; names from other clients that the table lacks get the neutral fallback.
Glyph glyph(const QString& symbolName);
Glyph fallback();

// The glyph as text for the icon font.
QString text(const QString& symbolName);

} // namespace SymbolTable
