#include "App/Runtime/AppSetup.h"
#include "App/Runtime/TalliskWatchApp.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Preferences.h"
#include "Platform/Translations.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

TALLISK_IMPORT_QML_MODULES

int main(int argc, char** argv)
{
    AppSetup::prepareProcess();
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QGuiApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    Translations::use(DeviceLocale::language());

    TalliskWatchApp app(Preferences::standard(), ServerAccountStore::shared());
    AppSetup::followDeviceScheme(app);

    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(engine);
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(AppSetup::mainUrl());
    if (engine.rootObjects().isEmpty())
        return 1;

    // Start-up measurement: report the first frame and leave.
    if (qEnvironmentVariableIsSet("TALLISK_EXIT_AFTER_FIRST_FRAME")) {
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
            QObject::connect(window, &QQuickWindow::frameSwapped, &application, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            }, Qt::SingleShotConnection);
        }
    }
    return QGuiApplication::exec();
}
