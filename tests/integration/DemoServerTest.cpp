/*
 * Runs the demo server binary as a child process and checks what two sync clients in the test
 * process get back from it. Constructing a server object blocks until its address has been
 * printed, and the clients save that address before they sign in. Both clients share one global,
 * the standard preferences, so a watch has to be made current with use() before code that may read
 * them acts on its behalf. Status texts are copied into locals straight after each step, because a
 * later step replaces the client's message, and most expectations are checked after the steps.
 */
#include "Models/FinanceTransaction.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "tests/support/StoreFixtures.h"
#include "tests/support/SyncTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

// The demo server as its own process, driven by the app's sync client over real HTTP: what the
// README's walk-through does with two copies of the app.

namespace demo_server {

// signIn() sends this for either account. The first test also spells it out inside the banner text
// it expects, so the two must change together.
const QString kPassword = QStringLiteral("tallisk-demo");
const QString kDone = QStringLiteral("Синхронизация завершена.");

// The demo server started on `port` with `dataFile`; its address is read from what it prints.
class DemoServerProcess {
public:
    // Returns with an empty address if the server exits or goes silent before announcing itself,
    // so callers assert on address() before using it.
    DemoServerProcess(const QString& dataFile, quint16 port)
    {
        m_process.start(QStringLiteral(TALLISK_DEMO_SERVER_BINARY), {QStringLiteral("--port"), QString::number(port),
                                                                      QStringLiteral("--data"), dataFile});
        // Multiline mode lets ^ and $ match at line breaks, so the address line is found wherever
        // it stands in the accumulated output.
        const QRegularExpression addressLine(QStringLiteral("^Сервер: (http://127\\.0\\.0\\.1:\\d+)$"), QRegularExpression::MultilineOption);
        // The 20 seconds apply to each wait for new output, not to the whole startup.
        while (m_process.waitForReadyRead(20000)) {
            m_printed += QString::fromUtf8(m_process.readAllStandardOutput());
            // Finding the address is not enough to stop: reading goes on until the Ctrl-C hint has
            // arrived too, so printed() holds both.
            if (const QRegularExpressionMatch match = addressLine.match(m_printed); match.hasMatch() && m_printed.contains(u"Ctrl-C")) {
                m_address = match.captured(1);
                break;
            }
        }
    }
    // After interrupt() has seen the process end this does nothing; otherwise, as when an
    // assertion leaves the test early, it keeps the child from outliving the test.
    ~DemoServerProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    const QString& address() const { return m_address; }
    const QString& printed() const { return m_printed; }
    // Takes the text after the last colon, so an address ending in ":5000" gives 5000; an empty
    // address gives 0.
    quint16 port() const { return quint16(m_address.section(u':', -1).toUInt()); }

    // Ctrl-C; the exit status it ends with.
    int interrupt()
    {
        ::kill(pid_t(m_process.processId()), SIGINT);
        // A timeout and a death by signal both come back as -1, which keeps them apart from a
        // clean exit with 0.
        if (!m_process.waitForFinished(20000))
            return -1;
        // The constructor stopped reading at the banner, so the shutdown lines have to be
        // collected here before printed() can show them.
        m_printed += QString::fromUtf8(m_process.readAllStandardOutput());
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    QProcess m_process;
    QString m_printed;
    QString m_address;
};

// One copy of the app: its own preferences, keychain and stores, and the sync client over them.
struct DemoWatch {
    Preferences preferences{QString()};
    std::shared_ptr<KeychainInMemory> keychain = std::make_shared<KeychainInMemory>();
    std::shared_ptr<RecordContainer> personal = makeMemoryStore();
    std::shared_ptr<RecordContainer> shared = makeMemoryStore();
    // Declared last, so it is destroyed before the preferences, keychain and stores above it.
    std::unique_ptr<ServerAccountStore> client;

    DemoWatch()
    {
        use();
        client = std::make_unique<ServerAccountStore>(preferences, keychain);
    }
    // Clears the global whichever watch is current, so it can't be left pointing at destroyed
    // preferences.
    ~DemoWatch() { Preferences::setStandardForTesting(nullptr); }

    // Whatever reads the standard preferences reads this watch's.
    DemoWatch& use()
    {
        Preferences::setStandardForTesting(&preferences);
        return *this;
    }
    // The choice is made anew on every call: the personal store until a ledger is selected, the
    // shared one afterwards. add(), sync() and notes() all follow it.
    RecordContext& store() { return (client->ledgerID().isEmpty() ? personal : shared)->mainContext(); }
    QString message() const { return client->message().value_or(QStringLiteral("(none)")); }

    void signIn(const QString& address, const QString& email)
    {
        use();
        client->saveServer(address);
        runTask(client->authenticate(QStringLiteral("v1/auth/login"), email, kPassword, &store()));
    }
    void sync()
    {
        use();
        runTask(client->sync(&store()));
    }
    // Doesn't call use() itself, so callers chain it as use().add(...). Only the amount and note
    // vary between records.
    void add(double amount, const QString& note)
    {
        const Instant now = Clock::now();
        store().insert(std::make_shared<FinanceTransaction>(QUuid::createUuid(), amount, now, note, QStringLiteral("Продукты"),
                                                            QStringLiteral("cart.fill"), QString(), QStringLiteral("auto"), false,
                                                            TransactionKind::expense, std::nullopt, std::nullopt, now));
    }
    // Sorted because the fetch asks for no order, which lets tests compare whole lists.
    QStringList notes()
    {
        QStringList found;
        for (const auto& transaction : store().fetch(FetchDescriptor<FinanceTransaction>{}))
            found << transaction->note();
        found.sort();
        return found;
    }
};

} // namespace demo_server

using demo_server::DemoServerProcess;
using demo_server::DemoWatch;

TEST(DemoServer, TwoWatchesShareABudgetThroughItAndItKeepsTheDataOverARestart)
{
    QTemporaryDir folder;
    const QString dataFile = folder.filePath(QStringLiteral("demo/data.json"));
    auto server = std::make_unique<DemoServerProcess>(dataFile, 0);
    ASSERT_FALSE(server->address().isEmpty()) << server->printed().toStdString();
    EXPECT_TRUE(server->printed().contains(QStringLiteral("anna@example.com или boris@example.com, пароль tallisk-demo")))
        << server->printed().toStdString();
    EXPECT_TRUE(server->printed().contains(QStringLiteral("«Семейный бюджет» (владелец anna@example.com): SEMYA-2024")));

    DemoWatch anna;
    DemoWatch boris;
    // Added before any ledger is selected, so it lands in Anna's personal store and must not turn
    // up in Boris's lists.
    anna.use().add(120, QStringLiteral("личное Анны"));
    anna.signIn(server->address(), QStringLiteral("anna@example.com"));
    const QString annaSignedIn = anna.message();
    boris.signIn(server->address(), QStringLiteral("boris@example.com"));
    const QString borisSignedIn = boris.message();
    const QStringList borisPersonal = boris.notes();

    // The banner prints the code in capitals without spaces; this padded, lower-case form has to
    // be accepted as well.
    const std::optional<ServerLedger> joined = runTask(boris.use().client->joinLedger(QStringLiteral("  semya-2024 ")));
    const QString joinText = boris.message();
    const std::optional<ServerLedger> wrongCode = runTask(boris.client->joinLedger(QStringLiteral("NOPE")));
    const QString wrongCodeText = boris.message();
    const std::optional<std::vector<ServerLedger>> annasLedgers = runTask(anna.use().client->loadLedgers());
    // Guards the dereferences of both optionals and the front() calls below.
    ASSERT_TRUE(joined && annasLedgers && annasLedgers->size() == 1) << joinText.toStdString();
    anna.client->selectLedger(annasLedgers->front());
    boris.use().client->selectLedger(*joined);

    anna.use().add(250, QStringLiteral("продукты на неделю"));
    // Anna syncs first, since Boris can only receive what the server already holds.
    anna.sync();
    const QString annaShared = anna.message();
    boris.sync();
    const QString borisShared = boris.message();
    const QStringList borisSees = boris.notes();

    EXPECT_EQ(annaSignedIn, demo_server::kDone);
    EXPECT_EQ(borisSignedIn, demo_server::kDone);
    EXPECT_TRUE(borisPersonal.isEmpty()) << borisPersonal.join(u',').toStdString();
    EXPECT_EQ(joined->name, QStringLiteral("Семейный бюджет"));
    EXPECT_EQ(joinText, QStringLiteral("Вы присоединились к «Семейный бюджет»."));
    EXPECT_EQ(wrongCode, std::nullopt);
    EXPECT_EQ(wrongCodeText, QStringLiteral("Код приглашения неверный или устарел."));
    EXPECT_EQ(joined->id, annasLedgers->front().id);
    EXPECT_EQ(annaShared, demo_server::kDone);
    EXPECT_EQ(borisShared, demo_server::kDone);
    EXPECT_EQ(borisSees, QStringList{QStringLiteral("продукты на неделю")});

    // A restart on the same port: the sessions, the membership and every change are still there.
    anna.use().add(99.9, QStringLiteral("после перезапуска"));
    anna.sync();
    // Boris's client keeps the address it saved at sign-in, so the new process has to listen on
    // the same port.
    const quint16 port = server->port();
    const int stopped = server->interrupt();
    EXPECT_TRUE(server->printed().endsWith(QStringLiteral("Сервер остановлен.\n")));
    // The new process starts before the assignment destroys the old object, so interrupt() must
    // already have ended the old one and released the port.
    server = std::make_unique<DemoServerProcess>(dataFile, port);
    ASSERT_FALSE(server->address().isEmpty()) << server->printed().toStdString();
    // Boris hasn't synced since Anna's last record, so it can reach him only through what the
    // restarted server loaded, and he doesn't sign in again.
    boris.sync();
    const QString afterRestart = boris.message();

    EXPECT_EQ(stopped, 0);
    EXPECT_EQ(afterRestart, demo_server::kDone);
    EXPECT_EQ(boris.notes(), (QStringList{QStringLiteral("после перезапуска"), QStringLiteral("продукты на неделю")}));
    HttpClient::clearConnectionCache();
}

TEST(DemoServer, RefusesAWrongPasswordAndADataFileItCannotRead)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.json"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // JSON cut off inside an array, so it can't be parsed.
        file.write("{\"users\": [");
    }
    DemoServerProcess server(folder.filePath(QStringLiteral("data.json")), 0);
    ASSERT_FALSE(server.address().isEmpty());
    DemoWatch watch;
    watch.use().client->saveServer(server.address());
    // Calls authenticate directly because signIn() always sends the right password.
    runTask(watch.client->authenticate(QStringLiteral("v1/auth/login"), QStringLiteral("anna@example.com"), QStringLiteral("wrong-password"),
                                       &watch.store()));

    // A plain QProcess, because this run should quit by itself and the test needs its exit code
    // and error output, which DemoServerProcess doesn't expose.
    QProcess refused;
    refused.start(QStringLiteral(TALLISK_DEMO_SERVER_BINARY), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), damaged});
    ASSERT_TRUE(refused.waitForFinished(20000));
    // Opened only after the server has exited, so the comparison below shows that the refusal left
    // the file's bytes unchanged.
    QFile kept(damaged);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));

    EXPECT_EQ(watch.message(), QStringLiteral("Неверный e-mail или пароль."));
    EXPECT_EQ(watch.client->session(), std::nullopt);
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(refused.readAllStandardError()).contains(QStringLiteral("не читается")));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"users\": ["));
    HttpClient::clearConnectionCache();
}
