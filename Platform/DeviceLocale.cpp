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
    return QLocale::system().name();
}

void setForTesting(std::optional<QString> localeId) { g_override = std::move(localeId); }

} // namespace DeviceLocale
