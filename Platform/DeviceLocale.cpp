#include "Platform/DeviceLocale.h"

#include <QLocale>

namespace DeviceLocale {

namespace {
std::optional<QString> g_override;
}

QString current()
{
    if (g_override)
        return *g_override;
    const QString name = QLocale::system().name();
    // No usable locale (C or POSIX): the formats the app's texts are written in.
    if (name.isEmpty() || name == u"C" || name == u"POSIX")
        return QStringLiteral("ru_RU");
    return name;
}

void setForTesting(std::optional<QString> localeId) { g_override = std::move(localeId); }

} // namespace DeviceLocale
