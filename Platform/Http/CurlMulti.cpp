/*
 * Runs libcurl transfers from the Qt event loop without blocking it. libcurl says through
 * onSocket() and onTimer() what it waits for, and watch() and m_timer turn that into notifiers and
 * a time-out. When one of them fires, act() lets libcurl work and collectFinished() hands the
 * results to the transfers. m_running counts the handles inside the multi handle, so a successful
 * add must be matched by one successful removal, in remove() or in collectFinished().
 */
#include "Platform/Http/CurlMulti.h"

#include "Platform/Http/CurlTransfer.h"
#include "Platform/Http/HttpLogging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

CurlMulti& CurlMulti::shared()
{
    // The pointer turns null when the application object deletes the instance, so a later call
    // makes a new one instead of using freed memory.
    static QPointer<CurlMulti> multi;
    if (!multi)
        multi = new CurlMulti(QCoreApplication::instance());
    return *multi;
}

CurlMulti::CurlMulti(QObject* parent) : QObject(parent)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_timer.setSingleShot(true);
    // New transfers start this way too: adding a handle makes libcurl ask for a time-out, and its
    // firing lets the first work be done.
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    open();
}

CurlMulti::~CurlMulti()
{
    close();
}

void CurlMulti::open()
{
    m_multi = curl_multi_init();
    if (!m_multi)
        qFatal("libcurl could not make a multi handle");
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::onSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::onTimer);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

void CurlMulti::close()
{
    if (!m_multi)
        return;
    // Closing the kept connections must not call back into notifiers that are going away.
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    m_watches.clear();
    m_timer.stop();
    curl_multi_cleanup(m_multi);
    m_multi = nullptr;
}

void CurlMulti::reset()
{
    // The connection cache lives in the multi handle, so replacing that handle is what closes it;
    // a running transfer would still be attached to the old one.
    if (m_running > 0) {
        qCWarning(httpLog) << "Kept connections cannot be closed while" << m_running << "transfers run";
        return;
    }
    close();
    open();
}

void CurlMulti::add(CurlTransfer& transfer)
{
    if (const CURLMcode code = curl_multi_add_handle(m_multi, transfer.handle()); code != CURLM_OK) {
        qCWarning(httpLog) << "A transfer could not be added:" << curl_multi_strerror(code);
        // The transfer was not counted in m_running, but it still gets a result the usual way, so
        // its waiter is resumed.
        transfer.complete(CURLE_FAILED_INIT);
        return;
    }
    ++m_running;
}

void CurlMulti::remove(CurlTransfer& transfer)
{
    if (curl_multi_remove_handle(m_multi, transfer.handle()) == CURLM_OK)
        --m_running;
}

int CurlMulti::onSocket(CURL*, curl_socket_t socket, int what, void* self, void*)
{
    static_cast<CurlMulti*>(self)->watch(socket, what);
    return 0;
}

int CurlMulti::onTimer(CURLM*, long timeoutMs, void* self)
{
    auto* multi = static_cast<CurlMulti*>(self);
    // libcurl must not be called from inside its own callback: a zero time-out runs at the next turn.
    if (timeoutMs < 0)
        multi->m_timer.stop();
    else
        multi->m_timer.start(int(timeoutMs));
    return 0;
}

void CurlMulti::watch(curl_socket_t socket, int what)
{
    if (what == CURL_POLL_REMOVE) {
        const auto found = m_watches.find(socket);
        if (found == m_watches.end())
            return;
        // The notifier may be the one whose signal brought us here, and the descriptor may come
        // back for a new socket before the next turn: switch it off now, free it later.
        for (auto* notifier : {found->second.read.release(), found->second.write.release()}) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
        m_watches.erase(found);
        return;
    }
    Watch& entry = m_watches[socket];
    // Notifiers are made on first need and then only switched: CURL_POLL_IN makes the reader, a
    // later CURL_POLL_INOUT adds the writer, and another CURL_POLL_IN turns the writer off but
    // keeps it.
    const auto ensure = [this, socket](std::unique_ptr<QSocketNotifier>& notifier, QSocketNotifier::Type type,
                                       int event, bool wanted) {
        if (!notifier) {
            if (!wanted)
                return;
            notifier = std::make_unique<QSocketNotifier>(qintptr(socket), type);
            connect(notifier.get(), &QSocketNotifier::activated, this,
                    [this, socket, event] { act(socket, event); });
        }
        notifier->setEnabled(wanted);
    };
    ensure(entry.read, QSocketNotifier::Read, CURL_CSELECT_IN, what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    ensure(entry.write, QSocketNotifier::Write, CURL_CSELECT_OUT, what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

void CurlMulti::act(curl_socket_t socket, int events)
{
    int stillRunning = 0;
    if (const CURLMcode code = curl_multi_socket_action(m_multi, socket, events, &stillRunning); code != CURLM_OK)
        qCWarning(httpLog) << "libcurl could not act on a socket:" << curl_multi_strerror(code);
    collectFinished();
}

void CurlMulti::collectFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        CurlTransfer* transfer = nullptr;
        // The pointer is the one CurlTransfer::configure() stored under CURLOPT_PRIVATE.
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        // `message` is gone once the handle leaves the multi handle.
        if (curl_multi_remove_handle(m_multi, easy) == CURLM_OK)
            --m_running;
        // complete() only queues the waiter, so the waiting code does not run, or destroy
        // transfers, inside this loop.
        if (transfer)
            transfer->complete(code);
    }
}
