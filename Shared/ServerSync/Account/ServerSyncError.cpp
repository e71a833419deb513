/*
 * Builds the fixed failures with translated texts and turns a caught exception into a message,
 * falling back from the class's own text to what() and then to a general sentence.
 */
#include "Shared/ServerSync/Account/ServerSyncError.h"

#include <QCoreApplication>

ServerSyncError ServerSyncError::invalidURL()
{
    return ServerSyncError(Kind::invalidURL,
                           QCoreApplication::translate("ServerSyncError", "Укажите полный адрес сервера, например %1").arg(exampleServer));
}

ServerSyncError ServerSyncError::insecureURL()
{
    return ServerSyncError(Kind::insecureURL,
                           QCoreApplication::translate("ServerSyncError", "Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost."));
}

ServerSyncError ServerSyncError::notSignedIn()
{
    return ServerSyncError(Kind::notSignedIn, QCoreApplication::translate("ServerSyncError", "Сначала войдите в аккаунт."));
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
        // Rethrows the exception being handled to recover its type; with none being handled, a
        // bare throw ends the program through std::terminate.
        throw;
    } catch (const std::exception& error) {
        return describe(error);
    } catch (...) {
        return QCoreApplication::translate("ServerSyncError", "Неизвестная ошибка.");
    }
}
