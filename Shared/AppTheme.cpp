/*
 * Converts themes to and from their stored text and picks the scheme to apply; rawValue is the one
 * table both directions use.
 */
#include "Shared/AppTheme.h"

namespace AppThemes {

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::system: return QStringLiteral("system");
    case AppTheme::light: return QStringLiteral("light");
    case AppTheme::dark: return QStringLiteral("dark");
    }
    return QStringLiteral("system");
}

std::optional<AppTheme> fromRawValue(const QString& raw)
{
    for (AppTheme theme : allCases)
        if (rawValue(theme) == raw)
            return theme;
    return std::nullopt;
}

// Unknown text falls back to the device: "Dark" matches no raw value, becomes system and ends as
// followDevice.
ColorScheme preferredScheme(const QString& storedTheme)
{
    switch (fromRawValue(storedTheme).value_or(AppTheme::system)) {
    case AppTheme::light: return ColorScheme::light;
    case AppTheme::dark: return ColorScheme::dark;
    case AppTheme::system: break;
    }
    return ColorScheme::followDevice;
}

} // namespace AppThemes
