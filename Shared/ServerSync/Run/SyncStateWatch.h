#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class ServerAccountStore;

// Tells a screen when the sync state it shows may have moved: sign-in or sign-out, another ledger
// or server, a run's push mark, outcome or time, or the deletion journal.
class SyncStateWatch : public QObject {
    Q_OBJECT
public:
    explicit SyncStateWatch(QObject* parent = nullptr);
    ~SyncStateWatch() override;

    ServerAccountStore* client() const { return m_client; }
    // Follows `client` (null for none); emits changed().
    void setClient(ServerAccountStore* client);

Q_SIGNALS:
    void changed();

private:
    QPointer<ServerAccountStore> m_client;
    QList<QMetaObject::Connection> m_connections;
};
