#pragma once

#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QCoroTask>

class RecordContext;

// One sync run of the open store: pushes the transactions, categories and budgets changed in the
// push window, the settings records, and the pending deletions; then pulls the server's changes
// page by page. It is fixed at its start to the client's ledger, account, push window and cursor;
// every step throws to end the run, and only a run that ends without error moves the watermark.
class SyncRun {
public:
    SyncRun(ServerAccountStore& client, RecordContext& context);

    QCoro::Task<> run();

private:
    template <class R>
    QCoro::Task<> pushRecords();
    QCoro::Task<> pushSettings();
    QCoro::Task<> pushDeletions();
    // Splits a list whose body is over the limit into halves, each sent on its own.
    QCoro::Task<> sendPush(std::vector<SyncChange> changes);
    QCoro::Task<> pullChanges();
    // Sends the pull of the page after `cursor`.
    QCoro::Task<SyncResponse> requestPage(qint64 cursor);

    ServerAccountStore& m_client;
    RecordContext& m_context;
    Instant m_after{};
    Instant m_through{};
    qint64 m_cursor = 0;
    QString m_pushKey;
    QString m_cursorKey;
    ServerRequests::RunPin m_pin;
};
