#pragma once

#include "App/ScreenKit/ChoiceListModel.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Shared/ServerSync/Wire/AccountDocuments.h"

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The shared budgets: which ledger the watch works on ("Личный", the personal space, or one of the
// user's shared ledgers) and joining one by invitation code. The list is loaded each time the
// screen appears, and once more when it appeared while the client was busy (a sync started on the
// home screen goes on) as soon as the client is free; choosing or joining a ledger selects it in
// the sync client, which makes the app open that ledger's store.
class LedgersModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // True while the screen is shown: each time it turns true the list is loaded again.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    // "Личный" first (key ""), then the loaded ledgers (key: the ledger's id), in the server's order.
    Q_PROPERTY(ChoiceListModel* choices READ choiceModel CONSTANT)
    // The selected ledger's id: a row whose key equals it exactly carries the checkmark.
    Q_PROPERTY(QString selectedID READ selectedID NOTIFY accountChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY accountChanged)
    // Empty while the client has nothing to say.
    Q_PROPERTY(QString message READ message NOTIFY accountChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY canJoinChanged)

public:
    explicit LedgersModel(QObject* parent = nullptr);
    ~LedgersModel() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    ChoiceListModel* choiceModel() { return &m_choices; }
    const std::vector<ServerLedger>& ledgers() const { return m_ledgers; }
    // What the screen lists after "Личный"; loading and joining set it.
    void setLedgers(std::vector<ServerLedger> ledgers);
    QString selectedID() const;
    bool busy() const;
    QString message() const;
    const QString& code() const { return m_code; }
    void setCode(const QString& code);
    // A code that is more than spaces and tabs, and the client is free.
    bool canJoin() const;

    // Selects the row's ledger; row 0 is the personal space.
    Q_INVOKABLE void choose(int row);
    // Joins by the typed code; on success the ledger is listed once and selected.
    Q_INVOKABLE void join();

    // Loads the list now; a load still under way is left to end unheard. Resolves when this load ends.
    QCoro::Task<> load();
    // Joins now; resolves when the join ends.
    QCoro::Task<> joinNow();

    // The code without spaces and tabs at either end (line breaks stay).
    static QString trimmedCode(const QString& code);

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void activeChanged();
    void accountChanged();
    void codeChanged();
    void canJoinChanged();

private:
    void followClient();
    void updateCanJoin();

    bool m_active = false;
    bool m_complete = true;
    // Each load gets the next number; a load whose number is no longer the latest was cancelled.
    quint64 m_loadNumber = 0;
    // A load found the client busy: the list is loaded when it is free, if the screen is still shown.
    bool m_loadWhenFree = false;
    std::vector<ServerLedger> m_ledgers;
    ChoiceListModel m_choices;
    QString m_code;
    bool m_canJoin = false;
    QList<QMetaObject::Connection> m_clientConnections;
};
