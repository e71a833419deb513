#include "Platform/HttpClient.h"

#include "Platform/HttpConnectionPool.h"
#include "Platform/HttpExchange.h"

#include <QPointer>
#include <QScopeGuard>

namespace HttpClient {

QCoro::Task<HttpResponse> send(HttpRequest request)
{
    HttpConnectionPool& pool = HttpConnectionPool::shared();
    // Owned by the pool, so nothing outlives the application; deleted later, because its own queued
    // call is what resumes this coroutine.
    const QPointer<HttpExchange> exchange = new HttpExchange(std::move(request), pool, &pool);
    const auto release = qScopeGuard([exchange] {
        if (exchange) {
            exchange->abandon();
            exchange->deleteLater();
        }
    });
    exchange->start();
    co_await exchange->finished();
    co_return exchange->takeResult();
}

void clearConnectionCache()
{
    HttpConnectionPool::shared().clear();
}

} // namespace HttpClient
