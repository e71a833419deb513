#include "Views/Components/Symbols.h"

#include "Views/Components/SymbolTable.h"

#include <QFontDatabase>

QString Symbols::glyph(const QString& symbolName) { return SymbolTable::text(symbolName); }

void Symbols::loadFonts()
{
    // Bundled, so icons never depend on what the system font setup happens to offer.
    static const bool loaded = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf")) >= 0;
    Q_UNUSED(loaded);
}
