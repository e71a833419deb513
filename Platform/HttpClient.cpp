#include "Platform/HttpClient.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoroNetworkReply>

#include <memory>

namespace HttpClient {

QNetworkAccessManager& shared()
{
    // Owned by the application object so it goes away before the network plugins do.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

QCoro::Task<HttpResponse> send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    networkRequest.setTransferTimeout(static_cast<int>(request.timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    struct LaterDeleter {
        void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
    };
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        request.body ? shared().sendCustomRequest(networkRequest, request.method, *request.body)
                     : shared().sendCustomRequest(networkRequest, request.method));

    // The body is taken in as it arrives, so a limit holds however much the peer sends.
    QByteArray body;
    bool tooLarge = false;
    QMetaObject::Connection announced, arriving;
    if (request.maxBodyBytes) {
        const qsizetype limit = *request.maxBodyBytes;
        QNetworkReply* raw = reply.get();
        const auto overflow = [raw, &tooLarge, &body] {
            tooLarge = true;
            body.clear();
            raw->abort();
        };
        announced = QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit, overflow] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit)
                overflow();
        });
        arriving = QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, limit, overflow, &body] {
            body += raw->readAll();
            if (body.size() > limit)
                overflow();
        });
    }
    co_await reply.get();
    QObject::disconnect(announced);
    QObject::disconnect(arriving);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> code = status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    if (tooLarge)
        co_return HttpResponse{code, QByteArray(), true};

    const QNetworkReply::NetworkError error = reply->error();
    // The transfer time-out aborts the reply, which the stack reports as a cancellation; nothing
    // else here cancels, so say what happened.
    if (error == QNetworkReply::OperationCanceledError)
        throw HttpTransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    // Errors below 200 are the connection's own; from 200 on they describe an HTTP status, or an
    // answer that was not HTTP at all (then there is no status).
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw HttpTransportError(error, reply->errorString());
    body += reply->readAll();
    if (request.maxBodyBytes && body.size() > *request.maxBodyBytes)
        co_return HttpResponse{code, QByteArray(), true};
    co_return HttpResponse{code, body};
}

} // namespace HttpClient
