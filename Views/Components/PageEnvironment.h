#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a navigation stack hands to every page it shows. The app gives it its content (the open
// ledger's store, the currency context, the sync client); the components only pass it on, typed, so
// that no page has to guess what it was given.
class PageEnvironment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A page's environment is made by the app.")

public:
    explicit PageEnvironment(QObject* parent = nullptr);
    ~PageEnvironment() override;
};
