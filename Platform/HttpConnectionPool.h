#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;

// Open connections kept between requests, by scheme, host and port.
class HttpConnectionPool : public QObject {
public:
    // The app's pool, on the main thread; owned by the application object.
    static HttpConnectionPool& shared();

    // An idle connection that still looks open, or null. The caller owns it.
    QTcpSocket* take(const QString& key);
    // Keeps a connection whose last response ended cleanly for the next request to the same place.
    void keep(const QString& key, QTcpSocket* socket);
    // Closes every idle connection.
    void clear();

private:
    explicit HttpConnectionPool(QObject* parent);
    void forget(QTcpSocket* socket);

    static constexpr qsizetype maxIdlePerKey = 6;
    QHash<QString, QList<QTcpSocket*>> m_idle;
};
