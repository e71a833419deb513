#pragma once

#include <QString>

// Every path the watch calls on the server, relative to the saved address, defined once.
namespace ServerPaths {

inline const QString sync = QStringLiteral("v1/sync");
inline const QString login = QStringLiteral("v1/auth/login");
inline const QString registration = QStringLiteral("v1/auth/register");
inline const QString refresh = QStringLiteral("v1/auth/refresh");
inline const QString logout = QStringLiteral("v1/auth/logout");
inline const QString ledgers = QStringLiteral("v1/ledgers");
inline const QString joinLedger = QStringLiteral("v1/ledgers/join");
inline const QString capabilities = QStringLiteral("v1/capabilities");
// Calls under this prefix name the selected ledger too; the watch makes none yet.
inline const QString attachmentsPrefix = QStringLiteral("v1/attachments/");

} // namespace ServerPaths
