#pragma once

#include "App/ScreenKit/LedgerStore.h"
#include "App/ScreenKit/PreferenceValue.h"
#include "Shared/LedgerContainers.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>

class Preferences;

// The scene root: the cache of open stores, and the two preferences that decide what the window
// shows. A change of either preference, made anywhere, is picked up at once.
class TalliskWatchApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The app is created by main().")
    Q_PROPERTY(QString ledgerScope READ ledgerScope NOTIFY ledgerScopeChanged)
    Q_PROPERTY(LedgerStore* store READ store NOTIFY ledgerScopeChanged)
    Q_PROPERTY(QString appTheme READ appTheme NOTIFY appThemeChanged)
    // The scheme in force: the one "appTheme" forces, else the device's.
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    Q_PROPERTY(bool deviceDark READ deviceDark WRITE setDeviceDark NOTIFY deviceDarkChanged)
    Q_PROPERTY(ServerAccountStore* account READ account CONSTANT)

public:
    TalliskWatchApp(Preferences& preferences, ServerAccountStore& account, QObject* parent = nullptr);
    ~TalliskWatchApp() override;

    QString ledgerScope() const { return m_scope.value().toString(); }
    // The store of the active scope, opened on first use and kept for the life of the app.
    LedgerStore* store();
    QString appTheme() const { return m_appTheme.value().toString(); }
    bool dark() const { return m_dark; }
    bool deviceDark() const { return m_deviceDark; }
    void setDeviceDark(bool dark);
    ServerAccountStore* account() const { return &m_account; }
    LedgerContainers& containers() { return m_containers; }
    // The window has shown its first frame: the stores opened without their full integrity check
    // are checked now, off the main thread, and those opened later soon after they open.
    void firstFrameShown();

Q_SIGNALS:
    void ledgerScopeChanged();
    void appThemeChanged();
    void darkChanged();
    void deviceDarkChanged();

private:
    // Works out the scheme in force again and announces it when it changed.
    void updateDark();

    ServerAccountStore& m_account;
    const Preferences& m_preferences;
    LedgerContainers m_containers;
    std::map<QString, LedgerStore*> m_stores;
    PreferenceValue m_scope;
    PreferenceValue m_appTheme;
    bool m_deviceDark = false;
    bool m_dark = false;
    bool m_firstFrameShown = false;
};
