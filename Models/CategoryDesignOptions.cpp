/*
 * Supplies the fixed emoji, symbol and colour names for designing a category. Each function builds
 * its list on the first call as a function-local static and returns a reference to that one
 * object, so later calls build nothing and the reference stays valid until the program shuts down.
 * The entries are plain text keys: a colour name, for example, becomes an actual colour only in
 * FinanceCategory::color.
 */
#include "Models/CategoryDesignOptions.h"

// QString counts UTF-16 units, so the entries differ in length: U+1F354 takes two units, U+2615
// with U+FE0F takes two, and U+1F3CB with U+FE0F takes three. Handle an entry as a whole string,
// not as a single QChar.
const QStringList& CategoryDesignOptions::emojis()
{
    // U+FE0F asks for the emoji form of a character that can also be drawn as plain text, such as
    // U+2764. It is part of the string, so a heart stored without it does not compare equal to the
    // entry here.
    static const QStringList list{
        QStringLiteral("\U0001F354"),       QStringLiteral("\u2615\uFE0F"),     QStringLiteral("\U0001F6D2"),
        QStringLiteral("\U0001F695"),       QStringLiteral("\u2708\uFE0F"),     QStringLiteral("\U0001F3E0"),
        QStringLiteral("\U0001F4A1"),       QStringLiteral("\U0001F4F1"),       QStringLiteral("\U0001F4BB"),
        QStringLiteral("\U0001F3AE"),       QStringLiteral("\U0001F3AC"),       QStringLiteral("\U0001F3B5"),
        QStringLiteral("\U0001F4DA"),       QStringLiteral("\U0001F393"),       QStringLiteral("\U0001F48A"),
        QStringLiteral("\U0001F3CB\uFE0F"), QStringLiteral("\U0001F436"),       QStringLiteral("\U0001F431"),
        QStringLiteral("\U0001F455"),       QStringLiteral("\U0001F381"),       QStringLiteral("\U0001F4B0"),
        QStringLiteral("\U0001F4B3"),       QStringLiteral("\U0001F4C8"),       QStringLiteral("\U0001F527"),
        QStringLiteral("\U0001F33F"),       QStringLiteral("\u2764\uFE0F"),     QStringLiteral("\u2B50\uFE0F"),
        QStringLiteral("\U0001F3AF"),       QStringLiteral("\U0001F9FE"),       QStringLiteral("\U0001F3D6\uFE0F"),
    };
    return list;
}

// star.fill, the default icon of CustomCategory, is in this list, but repeat and
// ellipsis.circle.fill from the built-in categories and circle.fill, the default of
// FinanceTransaction, are not. Searching the list for an icon already in use can therefore find
// nothing.
const QStringList& CategoryDesignOptions::icons()
{
    static const QStringList list{
        QStringLiteral("star.fill"),          QStringLiteral("heart.fill"),
        QStringLiteral("sparkles"),           QStringLiteral("bolt.fill"),
        QStringLiteral("flame.fill"),         QStringLiteral("drop.fill"),
        QStringLiteral("cart.fill"),          QStringLiteral("bag.fill"),
        QStringLiteral("creditcard.fill"),    QStringLiteral("banknote.fill"),
        QStringLiteral("gift.fill"),          QStringLiteral("tag.fill"),
        QStringLiteral("cup.and.saucer.fill"), QStringLiteral("fork.knife"),
        QStringLiteral("takeoutbag.and.cup.and.straw.fill"), QStringLiteral("birthday.cake.fill"),
        QStringLiteral("car.fill"),           QStringLiteral("bus.fill"),
        QStringLiteral("tram.fill"),          QStringLiteral("bicycle"),
        QStringLiteral("airplane"),           QStringLiteral("fuelpump.fill"),
        QStringLiteral("house.fill"),         QStringLiteral("bed.double.fill"),
        QStringLiteral("lightbulb.fill"),     QStringLiteral("wifi"),
        QStringLiteral("phone.fill"),         QStringLiteral("printer.fill"),
        QStringLiteral("pawprint.fill"),      QStringLiteral("leaf.fill"),
        QStringLiteral("figure.walk"),        QStringLiteral("figure.run"),
        QStringLiteral("dumbbell.fill"),      QStringLiteral("cross.case.fill"),
        QStringLiteral("pills.fill"),         QStringLiteral("stethoscope"),
        QStringLiteral("book.fill"),          QStringLiteral("graduationcap.fill"),
        QStringLiteral("laptopcomputer"),     QStringLiteral("briefcase.fill"),
        QStringLiteral("gamecontroller.fill"), QStringLiteral("music.note"),
        QStringLiteral("film.fill"),          QStringLiteral("camera.fill"),
        QStringLiteral("paintpalette.fill"),  QStringLiteral("tshirt.fill"),
        QStringLiteral("hammer.fill"),        QStringLiteral("wrench.and.screwdriver.fill"),
        QStringLiteral("shippingbox.fill"),   QStringLiteral("globe.europe.africa.fill"),
    };
    return list;
}

// Apart from indigo, these names have their own rows in FinanceCategory::color; indigo resolves
// because it is the fallback there. A name added here without a row there would also be shown as
// indigo.
const QStringList& CategoryDesignOptions::colors()
{
    static const QStringList list{
        QStringLiteral("red"),   QStringLiteral("orange"),   QStringLiteral("yellow"), QStringLiteral("green"),
        QStringLiteral("mint"),  QStringLiteral("teal"),     QStringLiteral("cyan"),   QStringLiteral("blue"),
        QStringLiteral("indigo"), QStringLiteral("purple"),  QStringLiteral("pink"),   QStringLiteral("gray"),
        QStringLiteral("coral"), QStringLiteral("peach"),    QStringLiteral("gold"),   QStringLiteral("lime"),
        QStringLiteral("forest"), QStringLiteral("turquoise"), QStringLiteral("sky"),  QStringLiteral("navy"),
        QStringLiteral("lavender"), QStringLiteral("magenta"), QStringLiteral("brown"), QStringLiteral("slate"),
    };
    return list;
}
