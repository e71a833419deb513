/*
 * Carries one HTTP request through a libcurl easy handle and resumes the coroutine that waits for
 * it. start() turns away cancelled and malformed requests, then gives the configured handle to
 * CurlMulti, which reports the end to complete(). Meanwhile libcurl pulls the request body through
 * supply() and pushes the response into receive(). Every outcome is stored in m_result before
 * conclude() queues the waiter, which collects it with takeResult(). While it runs, a transfer is
 * also on its cancellation's list and must leave it before it is destroyed.
 */
#include "Platform/Http/CurlTransfer.h"

#include "Platform/Http/CurlMulti.h"
#include "Platform/Http/HttpLogging.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// A connection idle for longer may have been dropped by the server or lost with a network change.
long& maxConnectionAgeSeconds()
{
    // configure() reads this for each transfer, so a new value applies to transfers started
    // afterwards.
    static long seconds = 30;
    return seconds;
}
constexpr long receiveBufferBytes = 256 * 1024;
constexpr long sendBufferBytes = 256 * 1024;

// Empty: the system's certificate authorities.
QByteArray& trustedAuthorities()
{
    static QByteArray file;
    return file;
}

bool isToken(QByteArrayView text)
{
    // These marks, with letters and digits, are what HTTP allows in a method or header name; a
    // space, a colon or an empty name is refused.
    static constexpr QByteArrayView extra = "!#$%&'*+-.^_`|~";
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || extra.contains(c);
    });
}

// A value that could end its line early would let the rest of it pass as headers of its own.
bool isHeaderValue(QByteArrayView text)
{
    return !text.contains('\r') && !text.contains('\n') && !text.contains('\0');
}

} // namespace

// Every transfer holds its cancellation, so none is left on the list by then.
HttpCancellation::~HttpCancellation() = default;

void HttpCancellation::cancel()
{
    m_cancelled = true;
    // The list is emptied before the loop because each cancel() erases the transfer from it
    // through detach(), which would otherwise change the list while it is being walked.
    for (CurlTransfer* transfer : std::exchange(m_transfers, {}))
        transfer->cancel();
}

void CurlTransfer::setTrustedAuthorities(const QString& pemFile)
{
    trustedAuthorities() = pemFile.toLocal8Bit();
}

void CurlTransfer::setMaxConnectionAge(std::chrono::seconds age)
{
    maxConnectionAgeSeconds() = long(age.count());
}

CurlTransfer::CurlTransfer(HttpRequest request) : m_request(std::move(request)) {}

CurlTransfer::~CurlTransfer()
{
    // The order matters: the easy handle leaves the multi handle before it is freed, and the
    // header list goes last because the easy handle refers to it.
    detach();
    if (m_easy)
        curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headers);
}

void CurlTransfer::start()
{
    if (m_request.cancellation && m_request.cancellation->isCancelled()) {
        fail(HttpTransportError(HttpTransportError::Kind::cancelled));
        return;
    }
    // configure() has already stored the error and queued the waiter when it returns false.
    if (!configure())
        return;
    if (m_request.cancellation)
        m_request.cancellation->m_transfers.push_back(this);
    // Set before add(), which may call complete() at once on failure; set afterwards, it would
    // mark a finished transfer as running.
    m_running = true;
    CurlMulti::shared().add(*this);
}

bool CurlTransfer::configure()
{
    const QString scheme = m_request.url.scheme().toLower();
    bool sendable = (scheme == u"http" || scheme == u"https") && m_request.url.isValid() && isToken(m_request.method);
    for (const auto& [name, value] : m_request.headers)
        sendable = sendable && isToken(name) && isHeaderValue(value);
    if (!sendable) {
        fail(HttpTransportError(HttpTransportError::Kind::unsendable));
        return false;
    }

    m_easy = curl_easy_init();
    if (!m_easy) {
        fail(HttpTransportError(HttpTransportError::Kind::other, CURLE_FAILED_INIT));
        return false;
    }
    m_url = m_request.url.toEncoded();
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.constData());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed: the 3xx response itself becomes the result.
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(m_easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    // This limits the whole transfer, from connecting to the last byte; libcurl takes 0 as no
    // limit.
    curl_easy_setopt(m_easy, CURLOPT_TIMEOUT_MS, long(m_request.timeout.count()));
    curl_easy_setopt(m_easy, CURLOPT_MAXAGE_CONN, maxConnectionAgeSeconds());
    curl_easy_setopt(m_easy, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    curl_easy_setopt(m_easy, CURLOPT_UPLOAD_BUFFERSIZE, sendBufferBytes);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::receive);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    // This stops a response whose announced length is over the cap; receive() checks the bytes
    // that really arrive, for when no length was announced.
    if (m_request.maxBodyBytes)
        curl_easy_setopt(m_easy, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(*m_request.maxBodyBytes));
    if (const QByteArray& authorities = trustedAuthorities(); !authorities.isEmpty())
        curl_easy_setopt(m_easy, CURLOPT_CAINFO, authorities.constData());

    const QByteArray& method = m_request.method;
    if (m_request.body || method == "POST" || method == "PUT" || method == "PATCH") {
        // The body is handed over piece by piece and cannot be rewound: libcurl would otherwise send
        // it once more when a kept connection dies after it went out, and the server may have acted
        // on the first.
        curl_easy_setopt(m_easy, CURLOPT_POST, 1L);
        // A PUT without a body thus announces a length of 0 instead of leaving it unknown.
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body ? m_request.body->size() : 0));
        curl_easy_setopt(m_easy, CURLOPT_READFUNCTION, &CurlTransfer::supply);
        curl_easy_setopt(m_easy, CURLOPT_READDATA, this);
        curl_easy_setopt(m_easy, CURLOPT_SEEKFUNCTION, &CurlTransfer::rewind);
        curl_easy_setopt(m_easy, CURLOPT_SEEKDATA, this);
        // Only the verb changes; the body is still sent the way a POST sends it.
        if (method != "POST")
            curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method == "HEAD") {
        // As a mere custom verb, HEAD would leave libcurl waiting for a body that never comes.
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    const auto given = [this](QByteArrayView name) {
        return std::any_of(m_request.headers.cbegin(), m_request.headers.cend(),
                           [name](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    };
    const auto append = [this](const QByteArray& line) { m_headers = curl_slist_append(m_headers, line.constData()); };
    // libcurl reads "Name:" with nothing after it as an order to leave that header out, so a
    // header with an empty value is written "Name;" to be sent at all.
    for (const auto& [name, value] : m_request.headers)
        append(value.isEmpty() ? name + ";" : name + ": " + value);
    // Nothing waits for a go-ahead, and no header the caller did not ask for goes out.
    append("Expect:");
    // The bare name suppresses the header libcurl would add by itself, unless the caller gave one
    // in whatever letter case.
    if (!given("Accept"))
        append("Accept:");
    if (!given("Content-Type"))
        append("Content-Type:");
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
    return true;
}

void CurlTransfer::cancel()
{
    if (isFinished())
        return;
    // The handle is taken out first, so libcurl cannot finish the transfer later and store a
    // second result.
    detach();
    fail(HttpTransportError(HttpTransportError::Kind::cancelled));
}

void CurlTransfer::detach()
{
    // Clearing the flag lets the destructor call this again after cancel() without removing the
    // handle twice.
    if (m_running) {
        m_running = false;
        CurlMulti::shared().remove(*this);
    }
    if (m_request.cancellation)
        std::erase(m_request.cancellation->m_transfers, this);
}

size_t CurlTransfer::receive(char* data, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t bytes = size * count;
    // Before the first piece, room is reserved for the announced length, but never more than the
    // cap, whatever the server claims.
    if (transfer->m_body.isEmpty()) {
        curl_off_t announced = -1;
        if (curl_easy_getinfo(transfer->m_easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK && announced > 0) {
            const qsizetype cap = transfer->m_request.maxBodyBytes.value_or(announced);
            transfer->m_body.reserve(qsizetype(std::min<curl_off_t>(announced, cap)));
        }
    }
    // With a cap of 1000 and 900 bytes held, a piece of 200 is refused while one of 100 still
    // fits. Returning 0 makes libcurl stop with CURLE_WRITE_ERROR, and m_tooLarge tells complete()
    // why.
    if (transfer->m_request.maxBodyBytes && transfer->m_body.size() + qsizetype(bytes) > *transfer->m_request.maxBodyBytes) {
        transfer->m_tooLarge = true;
        return 0;
    }
    transfer->m_body.append(data, qsizetype(bytes));
    return bytes;
}

size_t CurlTransfer::supply(char* buffer, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    if (!transfer->m_request.body)
        return 0;
    const QByteArray& body = *transfer->m_request.body;
    // A body of 300 bytes read with room for 200 goes out as 200, then 100; a further call gives
    // 0, which means the end.
    const size_t bytes = std::min(size * count, size_t(body.size() - transfer->m_supplied));
    std::memcpy(buffer, body.constData() + transfer->m_supplied, bytes);
    transfer->m_supplied += qsizetype(bytes);
    return bytes;
}

int CurlTransfer::rewind(void* self, curl_off_t offset, int origin)
{
    auto* transfer = static_cast<CurlTransfer*>(self);
    // Before any of the body went out there is nothing to repeat; after, a second send could act twice.
    if (offset == 0 && origin == SEEK_SET && transfer->m_supplied == 0)
        return CURL_SEEKFUNC_OK;
    return CURL_SEEKFUNC_CANTSEEK;
}

void CurlTransfer::complete(CURLcode code)
{
    // The handle is already out of the multi handle, or never got in, so detach() must not remove
    // it again.
    m_running = false;
    if (m_request.cancellation)
        std::erase(m_request.cancellation->m_transfers, this);
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (code == CURLE_OK) {
        // Any HTTP status counts as a response here, so a 404 reaches the caller as a result and
        // not as an exception.
        m_result = HttpResponse{int(status), std::move(m_body)};
    } else if (code == CURLE_FILESIZE_EXCEEDED || (code == CURLE_WRITE_ERROR && m_tooLarge)) {
        // Both ways of passing the cap end alike: the status is kept, the partial body is dropped
        // and the last field is set.
        m_result = HttpResponse{int(status), QByteArray(), true};
    } else if (code == CURLE_WEIRD_SERVER_REPLY || (code == CURLE_UNSUPPORTED_PROTOCOL && status == 0)) {
        // Somebody answered, but not in HTTP.
        m_result = HttpResponse{std::nullopt, QByteArray()};
    } else {
        qCInfo(httpLog) << "A transfer failed:" << curl_easy_strerror(code) << m_errorText;
        m_result = HttpTransportError(HttpTransportError::kindOfTransportCode(code), int(code));
    }
    conclude();
}

HttpResponse CurlTransfer::takeResult()
{
    // The result is moved out, so this may be called once, and only after an outcome was stored.
    auto result = std::move(*m_result);
    if (const auto* error = std::get_if<HttpTransportError>(&result))
        throw *error;
    return std::get<HttpResponse>(std::move(result));
}

void CurlTransfer::fail(HttpTransportError error)
{
    m_result = std::move(error);
    conclude();
}

void CurlTransfer::conclude()
{
    // Resumed from the event loop, never from inside libcurl's callbacks; dropped if the transfer
    // is gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The handle is cleared before resuming because the resumed coroutine may destroy this
            // transfer; nothing here touches it afterwards.
            if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
                waiter.resume();
        },
        Qt::QueuedConnection);
}
