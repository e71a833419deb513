/*
 * Keeps the list of ledgers, the selection and the join form in step with the sync client, which
 * can be replaced or absent. followClient() binds the model to the current client, and that
 * client's signals are passed on as accountChanged(). Loading and joining are coroutines: the
 * screen or client may be gone when they resume, so they hold guarded pointers across the wait. A
 * counter, m_loadNumber, tells the answer still wanted from those that are out of date.
 */
#include "App/Accounts/LedgersModel.h"

#include "App/ScreenKit/PersonalLedger.h"
#include "Platform/Translations.h"

#include <QPointer>

#include <algorithm>

LedgersModel::LedgersModel(QObject* parent) : ScreenModel(parent), m_choices(this)
{
    connect(this, &ScreenModel::accountStateChanged, this, &LedgersModel::followClient);
    // Lists the personal space at once, before any load has answered.
    setLedgers({});
}

LedgersModel::~LedgersModel() = default;

// Moves the connections to the current client. The old ones are dropped first, otherwise an
// earlier client would go on triggering updates and a repeated call would double them.
void LedgersModel::followClient()
{
    for (const auto& connection : std::as_const(m_clientConnections))
        disconnect(connection);
    m_clientConnections.clear();
    if (ServerAccountStore* client = account()) {
        for (auto signal : {&ServerAccountStore::isBusyChanged, &ServerAccountStore::messageChanged, &ServerAccountStore::ledgerIDChanged})
            m_clientConnections.append(connect(client, signal, this, [this] {
                Q_EMIT accountChanged();
                updateCanJoin();
            }));
        m_clientConnections.append(connect(client, &ServerAccountStore::isBusyChanged, this, [this] {
            if (m_loadWhenFree && m_active && !busy()) {
                // Cleared before load(), which sets the flag anew from the client's state.
                m_loadWhenFree = false;
                load();
            }
        }));
    }
    Q_EMIT accountChanged();
    updateCanJoin();
}

void LedgersModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (!active) {
        // Makes the number held by a running load stale, so its answer is dropped when it arrives.
        // The waiting retry is cancelled too.
        ++m_loadNumber;
        m_loadWhenFree = false;
    } else if (m_complete)
        load();
}

// m_complete starts as true, so a model built in C++ loads as soon as it turns active. One built
// by QML waits for componentComplete().
void LedgersModel::classBegin() { m_complete = false; }

void LedgersModel::componentComplete()
{
    m_complete = true;
    // The client is known only now.
    if (m_active)
        load();
}

QString LedgersModel::selectedID() const { return account() ? account()->ledgerID() : QString(); }

bool LedgersModel::busy() const { return account() && account()->isBusy(); }

QString LedgersModel::message() const
{
    return account() ? account()->message().value_or(QString()) : QString();
}

void LedgersModel::setCode(const QString& code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
    updateCanJoin();
}

// For example, a tab, "AB 12" and a space give "AB 12": the inner space stays. In a blank text the
// first loop runs to the end, and the result is empty.
QString LedgersModel::trimmedCode(const QString& code)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = code.size();
    while (start < end && blank(code[start]))
        ++start;
    while (end > start && blank(code[end - 1]))
        --end;
    return code.mid(start, end - start);
}

bool LedgersModel::canJoin() const { return !trimmedCode(m_code).isEmpty() && !busy(); }

// Compares with the last announced value, so the signal is sent only when the answer really
// changes.
void LedgersModel::updateCanJoin()
{
    if (canJoin() == m_canJoin)
        return;
    m_canJoin = canJoin();
    Q_EMIT canJoinChanged();
}

void LedgersModel::setLedgers(std::vector<ServerLedger> ledgers)
{
    m_ledgers = std::move(ledgers);
    std::vector<ChoiceListModel::Choice> choices;
    choices.reserve(m_ledgers.size() + 1);
    choices.push_back({QString(), Translations::of("PersonalLedger", personalLedgerTitle)});
    for (const ServerLedger& ledger : m_ledgers)
        choices.push_back({ledger.id, ledger.name});
    m_choices.setChoices(std::move(choices));
}

void LedgersModel::choose(int row)
{
    ServerAccountStore* client = account();
    // The rows are disabled while the client is busy.
    if (!client || busy() || row < 0 || row > int(m_ledgers.size()))
        return;
    client->selectLedger(row == 0 ? std::nullopt : std::optional<ServerLedger>(m_ledgers[std::size_t(row - 1)]));
}

void LedgersModel::join()
{
    if (canJoin())
        joinNow();
}

// Takes its number before waiting and compares it afterwards, so of several overlapping loads only
// the latest may fill the list. An absent answer leaves the list as it was.
QCoro::Task<> LedgersModel::load()
{
    ServerAccountStore* client = account();
    if (!client)
        co_return;
    const quint64 number = ++m_loadNumber;
    // Refused at once while busy; asked again once the client is free.
    m_loadWhenFree = client->isBusy();
    const QPointer<LedgersModel> self(this);
    std::optional<std::vector<ServerLedger>> loaded = co_await client->loadLedgers();
    // Gone, hidden or superseded meanwhile: the answer is no longer this screen's.
    if (!self || self->m_loadNumber != number || !loaded)
        co_return;
    self->setLedgers(std::move(*loaded));
}

QCoro::Task<> LedgersModel::joinNow()
{
    const QPointer<ServerAccountStore> client(account());
    if (!client)
        co_return;
    const QPointer<LedgersModel> self(this);
    std::optional<ServerLedger> joined = co_await client->joinLedger(m_code);
    if (!joined)
        co_return;
    if (self) {
        self->setCode(QString());
        // Joining a ledger that is already listed adds no second row; it is still selected below.
        if (std::find(self->m_ledgers.begin(), self->m_ledgers.end(), *joined) == self->m_ledgers.end()) {
            std::vector<ServerLedger> ledgers = self->m_ledgers;
            ledgers.push_back(*joined);
            self->setLedgers(std::move(ledgers));
        }
    }
    // The joined ledger becomes the working one even when the screen has gone meanwhile; the app
    // then opens its store.
    if (client)
        client->selectLedger(*joined);
}
