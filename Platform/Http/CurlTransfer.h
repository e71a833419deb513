#pragma once

#include "Platform/Http/HttpClient.h"

#include <QObject>

#include <curl/curl.h>

#include <chrono>
#include <coroutine>
#include <optional>
#include <variant>

// One request on one libcurl easy handle, run by CurlMulti and awaited by a coroutine.
class CurlTransfer : public QObject {
public:
    explicit CurlTransfer(HttpRequest request);
    // Certificate authorities to trust instead of the system's (a PEM file); empty for the system's.
    static void setTrustedAuthorities(const QString& pemFile);
    // A kept connection idle for longer is not used again.
    static void setMaxConnectionAge(std::chrono::seconds age);
    ~CurlTransfer() override;

    // Hands the transfer to the multi handle; a request that cannot go out finishes at once.
    void start();
    // Ends the transfer where it stands; its waiter gets the cancelled error.
    void cancel();

    bool isFinished() const { return m_result.has_value(); }
    // The response; a transport failure is thrown as HttpTransportError.
    HttpResponse takeResult();

    // co_await-able: resumes the awaiting coroutine from the event loop once the transfer is over.
    struct Completion {
        CurlTransfer& transfer;
        bool await_ready() const noexcept { return transfer.isFinished(); }
        void await_suspend(std::coroutine_handle<> waiter) noexcept { transfer.m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Completion finished() { return Completion{*this}; }

    CURL* handle() const { return m_easy; }
    // Called by CurlMulti once libcurl is done with the transfer.
    void complete(CURLcode code);

private:
    static size_t receive(char* data, size_t size, size_t count, void* self);
    static size_t supply(char* buffer, size_t size, size_t count, void* self);
    static int rewind(void* self, curl_off_t offset, int origin);

    bool configure();
    void fail(HttpTransportError error);
    void conclude();
    void detach();

    HttpRequest m_request;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    QByteArray m_url;
    qsizetype m_supplied = 0;
    QByteArray m_body;
    bool m_tooLarge = false;
    bool m_running = false;
    std::optional<std::variant<HttpResponse, HttpTransportError>> m_result;
    std::coroutine_handle<> m_waiter;
    char m_errorText[CURL_ERROR_SIZE] = {};
};
