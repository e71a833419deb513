#pragma once

#include "Platform/RecordStore/RecordContainer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class Preferences;

// One open ledger store as the screens hold it: QML passes it from screen to screen, the screen
// models read and write its main context.
class LedgerStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Stores are opened by the app.")
    Q_PROPERTY(QString scope READ scope CONSTANT)
    // What the user must know about this store now (saving fails, the file is damaged, the ledger is
    // kept in memory only); empty while all is well.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
public:
    // `preferences`, when given, are the app's: that they cannot be saved belongs to the same line.
    LedgerStore(QString scope, std::shared_ptr<RecordContainer> container, const Preferences* preferences = nullptr,
                QObject* parent = nullptr);

    const QString& scope() const { return m_scope; }
    RecordContext& context() const { return m_container->mainContext(); }
    const std::shared_ptr<RecordContainer>& container() const { return m_container; }
    QString problem() const;

Q_SIGNALS:
    void problemChanged();

private:
    QString m_scope;
    std::shared_ptr<RecordContainer> m_container;
    const Preferences* m_preferences;
};
