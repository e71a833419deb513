/*
 * Measures the contrast of the theme's text colours and of category badge symbols, once in light
 * mode and once in dark. Small helpers turn a colour into relative luminance and two luminances
 * into a ratio, and a separate test pins them to known values. Each theme test builds its own QML
 * engine, sets Theme.dark through a small inline QML object, and only then reads colours back into
 * C++. That order matters: a colour read earlier could belong to the other mode.
 */
#include "App/Runtime/AppSetup.h"
#include "Models/CategoryDesignOptions.h"
#include "Models/FinanceCategory.h"
#include "Views/Components/PaletteColors.h"

#include <QColor>
#include <QQmlComponent>
#include <QJSValue>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Undoes the sRGB curve for one component in 0..1: a straight line near black, a power curve above
// it. For #777777, 119 / 255 = 0.467 gives about 0.1845.
double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& color)
{
    // The weights add up to 1, so a grey's luminance equals the value of one channel and white
    // comes to 1. Alpha plays no part.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// Sorting the two luminances makes the order of the arguments irrelevant and keeps the ratio at 1
// or more. Black on white is (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Contrast, TheRatioFollowsTheWcagFormula)
{
    EXPECT_NEAR(contrast(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrast(QColor("#777777"), Qt::white), 4.48, 0.01);
}

// The parameter is the value given to Theme.dark: false for light, true for dark.
class ThemeContrast : public ::testing::TestWithParam<bool> {};

// Every text colour of the theme over what it sits on, in the given mode: 4.5:1, or 3:1 for text of
// headline size and up and for glyphs.
TEST_P(ThemeContrast, EveryTextRoleMeetsWcagAA)
{
    QQmlEngine engine;
    AppSetup::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport TalliskWatch.Components\n"
                      "QtObject { function roles(dark) { Theme.dark = dark; return Theme.textRoles } }",
                      QUrl(QStringLiteral("qrc:/ContrastProbe.qml")));
    std::unique_ptr<QObject> probe(component.create());
    ASSERT_TRUE(probe) << component.errorString().toStdString();

    QVariant result;
    QMetaObject::invokeMethod(probe.get(), "roles", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, GetParam()));
    // The list may come back wrapped in a QJSValue or as a plain variant list. A variant that
    // holds no QJSValue converts to an undefined one, which selects the plain path.
    const QVariantList roles = result.value<QJSValue>().isUndefined() ? result.toList() : result.value<QJSValue>().toVariant().toList();
    // An empty or short list would let the loop below pass with little or nothing checked.
    ASSERT_GE(roles.size(), 20);

    for (const QVariant& entry : roles) {
        const QVariantMap role = entry.toMap();
        const QColor text = role.value(QStringLiteral("text")).value<QColor>();
        const QColor on = role.value(QStringLiteral("on")).value<QColor>();
        ASSERT_TRUE(text.isValid() && on.isValid()) << role.value(QStringLiteral("role")).toString().toStdString();
        EXPECT_EQ(on.alpha(), 255) << "a background must be opaque to measure against";
        const bool relaxed = role.value(QStringLiteral("large")).toBool() || role.value(QStringLiteral("glyph")).toBool();
        const double needed = relaxed ? 3.0 : 4.5;
        EXPECT_GE(contrast(text, on), needed)
            << (GetParam() ? "dark: " : "light: ") << role.value(QStringLiteral("role")).toString().toStdString() << " "
            << text.name().toStdString() << " on " << on.name().toStdString();
    }
}

// A category's symbol on its badge, in every colour a category can have: the colour stays the badge's,
// and the symbol on it reads at 3:1 at least.
TEST_P(ThemeContrast, ABadgesSymbolReadsOnEveryCategoryColour)
{
    QQmlEngine engine;
    AppSetup::prepareEngine(engine);
    QQmlComponent probe(&engine);
    probe.setData("import QtQml\nimport TalliskWatch.Components\n"
                  "QtObject { function use(dark) { Theme.dark = dark } function resolve(token) { return Theme.resolve(token) }"
                  " function background() { return Theme.background } }",
                  QUrl(QStringLiteral("qrc:/BadgeProbe.qml")));
    std::unique_ptr<QObject> theme(probe.create());
    ASSERT_TRUE(theme) << probe.errorString().toStdString();
    QMetaObject::invokeMethod(theme.get(), "use", Q_ARG(QVariant, GetParam()));
    QVariant background;
    QMetaObject::invokeMethod(theme.get(), "background", Q_RETURN_ARG(QVariant, background));
    QQmlComponent badges(&engine);
    badges.setData("import QtQuick\nimport TalliskWatch.Components\nCategoryIconView { systemName: \"star.fill\"; containerSize: 30 }",
                   QUrl(QStringLiteral("qrc:/BadgeUnderTest.qml")));

    for (const QString& name : CategoryDesignOptions::colors()) {
        QVariant tint;
        QMetaObject::invokeMethod(theme.get(), "resolve", Q_RETURN_ARG(QVariant, tint),
                                  Q_ARG(QVariant, PaletteColors::token(FinanceCategory::color(name))));
        std::unique_ptr<QObject> badge(badges.createWithInitialProperties({{QStringLiteral("tint"), tint}}));
        ASSERT_TRUE(badge) << badges.errorString().toStdString();
        auto* disc = badge->findChild<QObject*>(QStringLiteral("badgeDisc"));
        auto* glyph = badge->findChild<QObject*>(QStringLiteral("badgeGlyph"));
        ASSERT_TRUE(disc && glyph);
        // The disc as it shows over the screen's background.
        const QColor fill = disc->property("color").value<QColor>();
        const QColor under = background.value<QColor>();
        // Source-over blending: at alpha 1 the fill stays as it is; at 0.25 a fill component of
        // 0.8 over 0.4 gives 0.5.
        const double a = fill.alphaF();
        const QColor shown = QColor::fromRgbF(fill.redF() * a + under.redF() * (1 - a), fill.greenF() * a + under.greenF() * (1 - a),
                                              fill.blueF() * a + under.blueF() * (1 - a));
        EXPECT_GE(contrast(glyph->property("color").value<QColor>(), shown), 3.0)
            << (GetParam() ? "dark: " : "light: ") << name.toStdString();
        // rgb() leaves alpha out, so the blended disc is compared with the tint's plain
        // components.
        EXPECT_EQ(shown.rgb(), tint.value<QColor>().rgb()) << name.toStdString() << " keeps its colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ThemeContrast, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "dark" : "light"; });

} // namespace
