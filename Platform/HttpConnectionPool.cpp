/*
 * Keeps idle sockets in one list per key, newest last, and hands them out again. While a socket is
 * idle the pool is its parent and listens to its signals; take() undoes both before the caller
 * gets it.
 */
#include "Platform/HttpConnectionPool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>

HttpConnectionPool::HttpConnectionPool(QObject* parent) : QObject(parent) {}

HttpConnectionPool& HttpConnectionPool::shared()
{
    // The application object deletes the pool, which clears the QPointer, so a later application
    // object gets a new pool instead of a dangling one.
    static QPointer<HttpConnectionPool> pool;
    if (!pool)
        pool = new HttpConnectionPool(QCoreApplication::instance());
    return *pool;
}

QTcpSocket* HttpConnectionPool::take(const QString& key)
{
    QList<QTcpSocket*>& idle = m_idle[key];
    // Newest first; sockets that have closed or hold unread bytes are discarded on the way.
    while (!idle.isEmpty()) {
        QTcpSocket* socket = idle.takeLast();
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState && socket->bytesAvailable() == 0) {
            socket->setParent(nullptr);
            return socket;
        }
        socket->abort();
        socket->deleteLater();
    }
    return nullptr;
}

void HttpConnectionPool::keep(const QString& key, QTcpSocket* socket)
{
    socket->setParent(this);
    QList<QTcpSocket*>& idle = m_idle[key];
    idle.append(socket);
    // An idle connection says nothing until the next request: a close or stray bytes retire it.
    const auto retire = [this, socket] { forget(socket); };
    connect(socket, &QTcpSocket::disconnected, this, retire);
    connect(socket, &QTcpSocket::readyRead, this, retire);
    connect(socket, &QTcpSocket::errorOccurred, this, retire);
    // The seventh socket for a key pushes out the oldest.
    if (idle.size() > maxIdlePerKey)
        forget(idle.first());
}

void HttpConnectionPool::clear()
{
    // A copy, because forget() changes the lists in m_idle during the loop.
    const auto all = m_idle;
    for (const QList<QTcpSocket*>& sockets : all) {
        for (QTcpSocket* socket : sockets)
            forget(socket);
    }
    m_idle.clear();
}

void HttpConnectionPool::forget(QTcpSocket* socket)
{
    for (QList<QTcpSocket*>& idle : m_idle) {
        if (idle.removeOne(socket)) {
            // Disconnected first, or abort() would signal back into this function.
            socket->disconnect(this);
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
}
