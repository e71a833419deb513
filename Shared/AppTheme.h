#pragma once

#include <QString>

#include <array>
#include <optional>

// The colour theme the user chose; "system" follows the device.
enum class AppTheme { system, light, dark };

namespace AppThemes {

// The preference that holds the chosen theme's raw value.
inline const QString preferenceKey = QStringLiteral("appTheme");

inline constexpr std::array<AppTheme, 3> allCases{AppTheme::system, AppTheme::light, AppTheme::dark};

QString rawValue(AppTheme theme);
// No case for an unknown text (letter case counts).
std::optional<AppTheme> fromRawValue(const QString& raw);

// The scheme a stored preference forces: light, dark, or none (follow the device).
enum class ColorScheme { followDevice, light, dark };
ColorScheme preferredScheme(const QString& storedTheme);

} // namespace AppThemes
