#pragma once

#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QObject>
#include <QtQml/qqml.h>

// The sync client as a QML type of its own, so that screens declare it by type and a misspelt
// property fails the build rather than reading undefined.
struct ServerAccountStoreForeign {
    Q_GADGET
    QML_FOREIGN(ServerAccountStore)
    QML_NAMED_ELEMENT(ServerAccountStore)
    QML_UNCREATABLE("The sync client is created by the app.")
};
