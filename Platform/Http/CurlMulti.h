#pragma once

#include <QObject>
#include <QTimer>

#include <curl/curl.h>

#include <memory>
#include <unordered_map>

class QSocketNotifier;
class CurlTransfer;

// libcurl's multi interface driven by the Qt event loop: one notifier per socket and direction that
// libcurl asks to watch, one timer for the time-outs it asks for. Every transfer of the process runs
// here, on the main thread, and shares its connection cache.
class CurlMulti : public QObject {
public:
    // The app's instance; owned by the application object.
    static CurlMulti& shared();

    ~CurlMulti() override;

    void add(CurlTransfer& transfer);
    // Takes the transfer out at once; an unfinished one closes its connection.
    void remove(CurlTransfer& transfer);
    // Closes every kept connection; only while nothing runs.
    void reset();

private:
    explicit CurlMulti(QObject* parent);

    struct Watch {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
    };

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* self, void* socketData);
    static int onTimer(CURLM* multi, long timeoutMs, void* self);

    void open();
    void close();
    void watch(curl_socket_t socket, int what);
    void act(curl_socket_t socket, int events);
    void collectFinished();

    CURLM* m_multi = nullptr;
    QTimer m_timer;
    std::unordered_map<curl_socket_t, Watch> m_watches;
    int m_running = 0;
};
