// tallisk-demo-server [--port N] [--data FILE]
//
// A Tallisk server on 127.0.0.1 to try sync between two copies of the app on one machine (see the
// README, "Try sync with a local server"). Prints its address, the demo logins and the invite code
// of the shared budget, keeps its data in FILE across restarts, and stops on Ctrl-C.

#include "tools/DemoSyncServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint16 kDefaultPort = 8787;

constexpr const char* usage =
    "Использование: tallisk-demo-server [--port ПОРТ] [--data ФАЙЛ]\n"
    "\n"
    "Сервер Tallisk на 127.0.0.1 для пробы синхронизации двух копий приложения.\n"
    "\n"
    "  --port ПОРТ   порт (по умолчанию 8787; 0 — любой свободный)\n"
    "  --data ФАЙЛ   файл, где сервер хранит данные между запусками (по умолчанию demo-server.json)\n";

int g_signalPipe[2] = {-1, -1};

// Only what is safe in a signal handler: the event loop reads the byte and quits.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    quint16 port = kDefaultPort;
    QString dataFile = QStringLiteral("demo-server.json");
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        bool ok = true;
        if (arguments[i] == QLatin1String("--port") && i + 1 < arguments.size()) {
            const uint value = arguments[++i].toUInt(&ok);
            ok = ok && value <= 65535;
            port = quint16(value);
        } else if (arguments[i] == QLatin1String("--data") && i + 1 < arguments.size()) {
            dataFile = arguments[++i];
        } else if (arguments[i] == QLatin1String("--help") || arguments[i] == QLatin1String("-h")) {
            std::fputs(usage, stdout);
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fputs(usage, stderr);
            return 2;
        }
    }

    DemoSyncServer server(port, dataFile);
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "tallisk-demo-server: %s\n", qPrintable(server.failure()));
        return 1;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("tallisk-demo-server: socketpair");
        return 1;
    }
    QSocketNotifier stopper(g_signalPipe[1], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &application, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(g_signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    print(QStringLiteral("Сервер: %1\n").arg(server.address()));
    print(QStringLiteral("Вход: %1 или %2, пароль %3 (можно и зарегистрировать новый аккаунт)\n")
              .arg(DemoSyncServer::kDemoEmails[0], DemoSyncServer::kDemoEmails[1], DemoSyncServer::kDemoPassword));
    print(QStringLiteral("Код приглашения в общий бюджет «%1» (владелец %2): %3\n")
              .arg(DemoSyncServer::kLedgerName, DemoSyncServer::kDemoEmails[0], DemoSyncServer::kInviteCode));
    print(QStringLiteral("Данные: %1\n").arg(QFileInfo(dataFile).absoluteFilePath()));
    print(QStringLiteral("Остановить: Ctrl-C\n"));

    const int status = application.exec();
    print(QStringLiteral("Сервер остановлен.\n"));
    return status;
}
