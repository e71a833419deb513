/*
 * Starts the program: it prepares the process, takes the lock on the data folder, builds the app
 * object and hands it to the QML engine, then runs the event loop. If the lock is not held, a
 * small window with the refusal text is shown instead and no store is opened. The exit code is 3
 * for a refused start and 1 when the main scene cannot be loaded.
 */
#include "App/Runtime/AppSetup.h"
#include "App/Runtime/TalliskWatchApp.h"
#include "Platform/DeviceLocale.h"
#include "Platform/InstanceLock.h"
#include "Platform/Preferences.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Platform/Translations.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

TALLISK_IMPORT_QML_MODULES

namespace {

// A second start on the same data says why it opens nothing, and stays until it is closed.
int refuseSecondStart()
{
    std::fputs(("TalliskWatch: " + InstanceLock::refusalText() + u'\n').toUtf8().constData(), stderr);
    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(engine);
    // The root declares message as a required property, so it has to be supplied before the data
    // is loaded or the window is not created.
    engine.setInitialProperties({{QStringLiteral("message"), InstanceLock::refusalText()}});
    engine.loadData(QByteArrayLiteral("import QtQuick\n"
                                      "import QtQuick.Window\n"
                                      "import TalliskWatch.Components\n"
                                      "Window {\n"
                                      "    id: root\n"
                                      "    required property string message\n"
                                      "    width: Dims.screenWidth; height: Dims.screenHeight; visible: true\n"
                                      "    title: \"TalliskWatch\"; color: Theme.background\n"
                                      "    WatchText {\n"
                                      "        objectName: \"alreadyOpen\"\n"
                                      "        anchors.fill: parent; anchors.margins: Dims.pageInsetX\n"
                                      "        text: root.message; lines: 6; color: Theme.primaryText\n"
                                      "        wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter\n"
                                      "    }\n"
                                      "}\n"));
    // Without a window there would be nothing to close, and the event loop would never end.
    if (engine.rootObjects().isEmpty())
        return 3;
    QGuiApplication::exec();
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the scale factor while the application object is constructed, so this has to come
    // first.
    AppSetup::prepareProcess();
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QGuiApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    // Desktops match the window to the installed desktop entry (and its icon) by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tallisk.TalliskWatch"));
    Translations::use(DeviceLocale::language());

    // Before any store or the preferences are opened: two apps on one folder would overwrite each other.
    InstanceLock instance(RecordContainer::directory());
    // The lock object is declared before the app and the engine, so it is destroyed after both and
    // covers their whole life.
    if (!instance.isHeld())
        return refuseSecondStart();

    // Declared before the engine so that it outlives it: the QML scene holds a pointer to this
    // object until the engine is destroyed.
    TalliskWatchApp app(Preferences::standard(), ServerAccountStore::shared());
    AppSetup::followDeviceScheme(app);

    QQmlApplicationEngine engine;
    AppSetup::prepareEngine(engine);
    engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(&app)}});
    // Calling exit() has no effect before the event loop runs, hence the queued connection. A load
    // that has already failed leaves no root object and returns 1 below without entering the loop.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &application,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(AppSetup::mainUrl());
    if (engine.rootObjects().isEmpty())
        return 1;

    // What the store leaves for after the first frame: its integrity check.
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst()))
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, &TalliskWatchApp::firstFrameShown, Qt::SingleShotConnection);

    // Start-up measurement: report the first frame and leave.
    if (qEnvironmentVariableIsSet("TALLISK_EXIT_AFTER_FIRST_FRAME")) {
        if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst())) {
            // The frame signal can come from the render thread; with the application as context
            // the lambda runs on the main thread.
            QObject::connect(window, &QQuickWindow::frameSwapped, &application, [] {
                std::fputs("first-frame\n", stdout);
                // Output to a pipe is buffered, so the flush lets a measuring program see the line
                // before shutdown begins.
                std::fflush(stdout);
                QCoreApplication::quit();
            }, Qt::SingleShotConnection);
        }
    }
    return QGuiApplication::exec();
}
