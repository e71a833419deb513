#include "Shared/ServerSync/Account/ServerSyncError.h"

ServerSyncError ServerSyncError::invalidURL()
{
    return ServerSyncError(Kind::invalidURL,
                           QStringLiteral("Укажите полный адрес сервера, например ") + exampleServer);
}

ServerSyncError ServerSyncError::insecureURL()
{
    return ServerSyncError(Kind::insecureURL,
                           QStringLiteral("Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost."));
}

ServerSyncError ServerSyncError::notSignedIn()
{
    return ServerSyncError(Kind::notSignedIn, QStringLiteral("Сначала войдите в аккаунт."));
}

QString ServerSyncError::describe(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const ServerSyncError*>(&error))
        return own->text();
    return QString::fromUtf8(error.what());
}

QString ServerSyncError::describeCurrent()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка.");
    }
}
