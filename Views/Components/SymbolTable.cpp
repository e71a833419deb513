/*
 * Translates symbol names into characters of an icon font. The ordered list in entries() is the
 * single source; the first lookup copies it into a hash, glyph() answers from that hash or with
 * the fallback, and text() wraps the code point in a string. Both containers are built on first
 * use and only read afterwards, so a new symbol needs nothing more than a line in the list.
 */
#include "Views/Components/SymbolTable.h"

#include <QHash>

namespace SymbolTable {

// The reference stays valid for the rest of the process, as the list is a local static. It gives
// the entries in the order written, which also lets a check walk through them and compare each
// material name with its code point.
const std::vector<std::pair<QString, Glyph>>& entries()
{
    // Each entry holds the symbol name, then the material name and its code point. Only the code
    // point decides what is drawn, so the two must be changed together. Different symbols may
    // share a glyph, as "creditcard" and "creditcard.fill" both do with 0xe870. The ".fill" forms
    // are separate keys and nothing strips the suffix, so each spelling that should be recognised
    // needs its own line. A code point above 0xffff would not fit char16_t and is rejected inside
    // the braces at compile time.
    static const std::vector<std::pair<QString, Glyph>> table{
        // Home screen and navigation.
        {QStringLiteral("wallet.bifold"), {"account_balance_wallet", 0xe850}},
        {QStringLiteral("exclamationmark.triangle"), {"warning", 0xe002}},
        {QStringLiteral("arrow.down.left"), {"south_west", 0xf1e5}},
        {QStringLiteral("arrow.up.right"), {"north_east", 0xf1e1}},
        {QStringLiteral("plus.circle.fill"), {"add_circle", 0xe147}},
        {QStringLiteral("creditcard"), {"credit_card", 0xe870}},
        {QStringLiteral("chart.xyaxis.line"), {"show_chart", 0xe6e1}},
        {QStringLiteral("list.bullet.rectangle"), {"list_alt", 0xe0ee}},
        {QStringLiteral("target"), {"track_changes", 0xe8e1}},
        {QStringLiteral("square.grid.2x2"), {"grid_view", 0xe9b0}},
        {QStringLiteral("slider.horizontal.3"), {"tune", 0xe429}},
        {QStringLiteral("gearshape"), {"settings", 0xe8b8}},
        {QStringLiteral("server.rack"), {"dns", 0xe875}},
        {QStringLiteral("internaldrive.fill"), {"storage", 0xe1db}},
        {QStringLiteral("tray.fill"), {"inbox", 0xe156}},
        {QStringLiteral("checkmark"), {"check", 0xe5ca}},
        {QStringLiteral("pencil"), {"edit", 0xe3c9}},
        {QStringLiteral("plus"), {"add", 0xe145}},
        {QStringLiteral("trash"), {"delete", 0xe872}},
        {QStringLiteral("chevron.left"), {"chevron_left", 0xe5cb}},
        {QStringLiteral("chevron.right"), {"chevron_right", 0xe5cc}},
        {QStringLiteral("chevron.up.chevron.down"), {"unfold_more", 0xe5d7}},
        {QStringLiteral("calendar"), {"calendar_today", 0xe935}},
        {QStringLiteral("delete.left"), {"backspace", 0xe14a}},
        {QStringLiteral("xmark"), {"close", 0xe5cd}},
        {QStringLiteral("magnifyingglass"), {"search", 0xe8b6}},
        // Built-in categories and record defaults.
        {QStringLiteral("circle.fill"), {"circle", 0xef4a}},
        {QStringLiteral("cart.fill"), {"shopping_cart", 0xe8cc}},
        {QStringLiteral("car.fill"), {"directions_car", 0xe531}},
        {QStringLiteral("house.fill"), {"home", 0xe88a}},
        {QStringLiteral("gamecontroller.fill"), {"sports_esports", 0xea28}},
        {QStringLiteral("cross.case.fill"), {"medical_services", 0xf109}},
        {QStringLiteral("bag.fill"), {"shopping_bag", 0xf1cc}},
        {QStringLiteral("repeat"), {"repeat", 0xe040}},
        {QStringLiteral("book.fill"), {"menu_book", 0xea19}},
        {QStringLiteral("ellipsis.circle.fill"), {"pending", 0xef64}},
        {QStringLiteral("banknote.fill"), {"payments", 0xef63}},
        {QStringLiteral("laptopcomputer"), {"laptop", 0xe31e}},
        {QStringLiteral("chart.line.uptrend.xyaxis"), {"trending_up", 0xe8e5}},
        {QStringLiteral("gift.fill"), {"card_giftcard", 0xe8f6}},
        // The icons a custom category can take.
        {QStringLiteral("star.fill"), {"star", 0xe838}},
        {QStringLiteral("heart.fill"), {"favorite", 0xe87d}},
        {QStringLiteral("sparkles"), {"auto_awesome", 0xe65f}},
        {QStringLiteral("bolt.fill"), {"bolt", 0xea0b}},
        {QStringLiteral("flame.fill"), {"local_fire_department", 0xef55}},
        {QStringLiteral("drop.fill"), {"water_drop", 0xe798}},
        {QStringLiteral("tag.fill"), {"sell", 0xf05b}},
        {QStringLiteral("cup.and.saucer.fill"), {"local_cafe", 0xe541}},
        {QStringLiteral("fork.knife"), {"restaurant", 0xe56c}},
        {QStringLiteral("takeoutbag.and.cup.and.straw.fill"), {"takeout_dining", 0xea74}},
        {QStringLiteral("birthday.cake.fill"), {"cake", 0xe7e9}},
        {QStringLiteral("bus.fill"), {"directions_bus", 0xe530}},
        {QStringLiteral("tram.fill"), {"tram", 0xe571}},
        {QStringLiteral("bicycle"), {"directions_bike", 0xe52f}},
        {QStringLiteral("airplane"), {"flight", 0xe539}},
        {QStringLiteral("fuelpump.fill"), {"local_gas_station", 0xe546}},
        {QStringLiteral("bed.double.fill"), {"bed", 0xefdf}},
        {QStringLiteral("lightbulb.fill"), {"lightbulb", 0xe0f0}},
        {QStringLiteral("wifi"), {"wifi", 0xe63e}},
        {QStringLiteral("phone.fill"), {"phone", 0xe0cd}},
        {QStringLiteral("printer.fill"), {"print", 0xe8ad}},
        {QStringLiteral("pawprint.fill"), {"pets", 0xe91d}},
        {QStringLiteral("leaf.fill"), {"eco", 0xea35}},
        {QStringLiteral("figure.walk"), {"directions_walk", 0xe536}},
        {QStringLiteral("figure.run"), {"directions_run", 0xe566}},
        {QStringLiteral("dumbbell.fill"), {"fitness_center", 0xeb43}},
        {QStringLiteral("pills.fill"), {"medication", 0xf033}},
        {QStringLiteral("stethoscope"), {"medical_information", 0xebed}},
        {QStringLiteral("graduationcap.fill"), {"school", 0xe80c}},
        {QStringLiteral("briefcase.fill"), {"work", 0xe8f9}},
        {QStringLiteral("music.note"), {"music_note", 0xe405}},
        {QStringLiteral("film.fill"), {"movie", 0xe02c}},
        {QStringLiteral("camera.fill"), {"photo_camera", 0xe412}},
        {QStringLiteral("paintpalette.fill"), {"palette", 0xe40a}},
        {QStringLiteral("tshirt.fill"), {"checkroom", 0xf19e}},
        {QStringLiteral("hammer.fill"), {"hardware", 0xea59}},
        {QStringLiteral("wrench.and.screwdriver.fill"), {"build", 0xe869}},
        {QStringLiteral("shippingbox.fill"), {"inventory_2", 0xe1a1}},
        {QStringLiteral("globe.europe.africa.fill"), {"public", 0xe80b}},
        // Accounts and ledgers as other clients name them.
        {QStringLiteral("creditcard.fill"), {"credit_card", 0xe870}},
        {QStringLiteral("banknote"), {"payments", 0xef63}},
        {QStringLiteral("building.columns"), {"account_balance", 0xe84f}},
        {QStringLiteral("building.columns.fill"), {"account_balance", 0xe84f}},
        {QStringLiteral("wallet.pass"), {"account_balance_wallet", 0xe850}},
        {QStringLiteral("wallet.pass.fill"), {"account_balance_wallet", 0xe850}},
        {QStringLiteral("dollarsign.circle"), {"attach_money", 0xe227}},
        {QStringLiteral("dollarsign.circle.fill"), {"attach_money", 0xe227}},
        {QStringLiteral("eurosign.circle"), {"euro", 0xea15}},
        {QStringLiteral("eurosign.circle.fill"), {"euro", 0xea15}},
        {QStringLiteral("rublesign.circle"), {"currency_ruble", 0xeaec}},
        {QStringLiteral("rublesign.circle.fill"), {"currency_ruble", 0xeaec}},
        {QStringLiteral("arrow.left.arrow.right"), {"swap_horiz", 0xe8d4}},
        {QStringLiteral("person.2.fill"), {"group", 0xe7ef}},
        {QStringLiteral("person.fill"), {"person", 0xe7fd}},
        {QStringLiteral("lock.fill"), {"lock", 0xe897}},
        {QStringLiteral("arrow.triangle.2.circlepath"), {"sync", 0xe627}},
        // Sync state of an operation and of the home screen.
        {QStringLiteral("icloud.and.arrow.up"), {"cloud_upload", 0xe2c3}},
        {QStringLiteral("checkmark.icloud"), {"cloud_done", 0xe2bf}},
    };
    return table;
}

// No entry in the table uses 0xe574, so a glyph with this code point means that the name was not
// found.
Glyph fallback() { return {"category", 0xe574}; }

// The name must match exactly, including case and suffix. "cart.fill" gives 0xe8cc, while "cart"
// is not in the table and gives the fallback's 0xe574, as does an empty name.
Glyph glyph(const QString& symbolName)
{
    // Built once, on the first call, so that later lookups hash the name instead of walking the
    // whole list. The language guarantees that a local static is initialised a single time even if
    // several threads arrive together.
    static const QHash<QString, Glyph> byName = [] {
        QHash<QString, Glyph> map;
        // insert() replaces the value of a key already present, so if a name were listed twice the
        // later line would win without any warning. Copying a Glyph copies only the pointer to its
        // material name, which is a string literal and outlives the map.
        for (const auto& [name, glyph] : entries())
            map.insert(name, glyph);
        return map;
    }();
    // value() returns a copy and takes the fallback as its default. Without that second argument
    // an unknown name would yield a zeroed Glyph, with a null material name and code point 0.
    return byName.value(symbolName, fallback());
}

// One QChar is enough because every code point here fits a single UTF-16 unit. For "plus" the
// result is a one-character string holding U+E145. These code points lie in Unicode's private use
// area, so the text must be shown in the icon font; another font has no agreed picture for them.
// The string is never empty, since unknown names have already become the fallback glyph.
QString text(const QString& symbolName) { return QString(QChar(glyph(symbolName).codePoint)); }

} // namespace SymbolTable
