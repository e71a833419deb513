/*
 * Turns model colours into the two forms the screens use, a QColor or a text token. The named
 * colours all pass through color(), and token() falls back on it when a colour has no system name.
 */
#include "Views/Components/PaletteColors.h"

#include "Shared/TalliskPalette.h"

QColor PaletteColors::color(const DisplayColor& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.opacity));
}

QColor PaletteColors::accent() { return color(TalliskPalette::accent()); }
QColor PaletteColors::forest() { return color(TalliskPalette::forest()); }
QColor PaletteColors::cardTop() { return color(TalliskPalette::cardTop()); }
QColor PaletteColors::cardBottom() { return color(TalliskPalette::cardBottom()); }
QColor PaletteColors::mint() { return color(TalliskPalette::mint()); }
QColor PaletteColors::income() { return color(TalliskPalette::income()); }
QColor PaletteColors::expense() { return color(TalliskPalette::expense()); }

QString PaletteColors::token(const DisplayColor& c)
{
    using S = DisplayColor::System;
    // With no default branch, compilers that check enum switches can point out a system colour
    // added without a token.
    switch (c.system) {
    case S::Red: return QStringLiteral("red");
    case S::Orange: return QStringLiteral("orange");
    case S::Yellow: return QStringLiteral("yellow");
    case S::Green: return QStringLiteral("green");
    case S::Mint: return QStringLiteral("mint");
    case S::Teal: return QStringLiteral("teal");
    case S::Cyan: return QStringLiteral("cyan");
    case S::Blue: return QStringLiteral("blue");
    case S::Purple: return QStringLiteral("purple");
    case S::Pink: return QStringLiteral("pink");
    case S::Gray: return QStringLiteral("gray");
    case S::Indigo: return QStringLiteral("indigo");
    case S::None: break;
    }
    // HexRgb leaves out alpha, so the token carries no opacity: red 1, green 0 and blue 0 give
    // "#ff0000" at whatever opacity.
    return color(c).name(QColor::HexRgb);
}
