#pragma once

#include <QString>

// What the screens call the personal ledger, which has no name of its own on the server.
inline const QString personalLedgerTitle = QStringLiteral(QT_TRANSLATE_NOOP("PersonalLedger", "Личный"));
