#include "App/Runtime/AppSetup.h"

#include "App/Runtime/TalliskWatchApp.h"
#include "Views/Components/Symbols.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>
#include <QQuickStyle>

namespace AppSetup {

void prepareProcess()
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // The watch face is drawn at twice its size in points, as the watch itself does.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
}

void prepareEngine(QQmlEngine& engine)
{
    Symbols::loadFonts();
    // Qt 6.4 places the modules' qmldir files in the resources, not beside the program.
    engine.addImportPath(QStringLiteral("qrc:/"));
}

namespace {

bool paletteIsDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

class PaletteWatcher : public QObject {
public:
    explicit PaletteWatcher(TalliskWatchApp& app) : QObject(&app), m_app(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ApplicationPaletteChange && watched == qApp)
            m_app.setDeviceDark(paletteIsDark());
        return false;
    }

private:
    TalliskWatchApp& m_app;
};

} // namespace

void followDeviceScheme(TalliskWatchApp& app)
{
    app.setDeviceDark(paletteIsDark());
    qApp->installEventFilter(new PaletteWatcher(app));
}

QUrl mainUrl() { return QUrl(QStringLiteral("qrc:/TalliskWatch/main.qml")); }

} // namespace AppSetup
