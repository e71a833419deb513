#pragma once

#include <QUrl>
#include <QtQml/qqmlextensionplugin.h>

class QQmlEngine;
class TalliskWatchApp;

// Links the app's two QML modules into a program; put it once in every program that loads them.
#define TALLISK_IMPORT_QML_MODULES                                                                                     \
    Q_IMPORT_QML_PLUGIN(TalliskWatchPlugin)                                                                            \
    Q_IMPORT_QML_PLUGIN(TalliskWatch_ComponentsPlugin)

// What the app, its tests and its tools do the same way before they show a screen.
namespace AppSetup {

// Before the application object exists: the controls style, and the 2× rendering of the watch.
void prepareProcess();
// After it exists: fonts, and where the engine finds the modules.
void prepareEngine(QQmlEngine& engine);
// Whether the device asks for dark colours; follows later changes of the desktop palette.
void followDeviceScheme(TalliskWatchApp& app);

QUrl mainUrl();

} // namespace AppSetup
