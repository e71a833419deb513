#pragma once

#include <QAbstractItemModel>
#include <QtQml/qqml.h>

// The base of the app's list models, described to the QML tools: Qt's own type descriptions leave it
// out, so a list model declared in a screen would not resolve.
struct ItemModelForeign {
    Q_GADGET
    QML_FOREIGN(QAbstractItemModel)
    QML_ANONYMOUS
};
