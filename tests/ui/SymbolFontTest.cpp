/*
 * Checks the icon table in two directions: that the bundled font can draw its glyphs, and that
 * unknown symbol names still resolve to something drawable. The first test reads the font from the
 * application's resources and a name list from the system's icon font folder, then compares both
 * with the table entry by entry. The second goes through Symbols::glyph, the lookup by symbol
 * name.
 */
#include "Views/Components/SymbolTable.h"
#include "Views/Components/Symbols.h"

#include <QFile>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Every glyph of the table, and the fallback, is drawn by the bundled font, and each code point is
// the one the font's own name list gives for that icon.
TEST(SymbolTable, EveryGlyphIsInTheBundledFontUnderItsOwnName)
{
    QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QRawFont font(file.readAll(), 24);
    ASSERT_TRUE(font.isValid());

    QHash<QString, uint> codePoints;
    QFile list(QStringLiteral("/usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    // An entry such as "some_icon": e123, yields the name some_icon and the digits e123, which are
    // read below as base 16.
    const QRegularExpression line(QStringLiteral("\"([a-z0-9_]+)\": ([0-9a-f]+),"));
    for (auto match = line.globalMatch(QString::fromUtf8(list.readAll())); match.hasNext();) {
        const auto m = match.next();
        codePoints.insert(m.captured(1), m.captured(2).toUInt(nullptr, 16));
    }

    auto entries = SymbolTable::entries();
    entries.push_back({QStringLiteral("(fallback)"), SymbolTable::fallback()});
    for (const auto& [name, glyph] : entries) {
        EXPECT_TRUE(font.supportsCharacter(uint(glyph.codePoint))) << name.toStdString();
        // A name absent from the list reads as 0, so a misspelt icon name fails here instead of
        // being skipped.
        EXPECT_EQ(codePoints.value(QString::fromLatin1(glyph.materialName)), uint(glyph.codePoint)) << name.toStdString();
    }
}

TEST(SymbolTable, UnknownNamesGetTheNeutralFallback)
{
    EXPECT_EQ(Symbols::glyph(QStringLiteral("wallet.bifold")), QString(QChar(0xe850)));
    EXPECT_EQ(Symbols::glyph(QStringLiteral("some.symbol.from.another.client")), QString(QChar(SymbolTable::fallback().codePoint)));
    // A null name takes the same path as an unknown one.
    EXPECT_EQ(Symbols::glyph(QString()), QString(QChar(SymbolTable::fallback().codePoint)));
}

} // namespace
