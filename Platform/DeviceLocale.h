#pragma once

#include <QString>

#include <optional>

// The device's current locale as an ICU locale id ("ru_RU", "en_US"). Read afresh on every use so that
// formatting and sorting follow a change of the device setting. Without a usable locale (C, POSIX) it
// is "ru_RU", the formats the app's texts are written in. Tests pin it.
namespace DeviceLocale {

QString current();
void setForTesting(std::optional<QString> localeId);

} // namespace DeviceLocale
