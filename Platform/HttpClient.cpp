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
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);

    struct LaterDeleter {
        void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
    };
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(
        request.body ? shared().sendCustomRequest(networkRequest, request.method, *request.body)
                     : shared().sendCustomRequest(networkRequest, request.method));
    co_await reply.get();

    const QNetworkReply::NetworkError error = reply->error();
    // The transfer time-out aborts the reply, which the stack reports as a cancellation; nothing
    // else here cancels, so say what happened.
    if (error == QNetworkReply::OperationCanceledError)
        throw HttpTransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Errors below 200 are the connection's own; from 200 on they describe an HTTP status, or an
    // answer that was not HTTP at all (then there is no status).
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        throw HttpTransportError(error, reply->errorString());
    if (!status.isValid())
        co_return HttpResponse{std::nullopt, reply->readAll()};
    co_return HttpResponse{status.toInt(), reply->readAll()};
}

} // namespace HttpClient
