/*
 * Holds one ledger store per scope and works out whether the window is dark. A scope change only
 * emits ledgerScopeChanged; the matching store is opened when store() is next read. Theme and
 * device changes both end in updateDark(), which combines them into one value.
 */
#include "App/Runtime/TalliskWatchApp.h"

#include "Shared/AppTheme.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"

TalliskWatchApp::TalliskWatchApp(Preferences& preferences, ServerAccountStore& account, QObject* parent)
    : QObject(parent), m_account(account), m_preferences(preferences), m_scope(preferences), m_appTheme(preferences)
{
    m_scope.setDefaultValue(QString());
    m_scope.setKey(LedgerSelection::scopeKey);
    m_appTheme.setDefaultValue(AppThemes::rawValue(AppTheme::system));
    m_appTheme.setKey(AppThemes::preferenceKey);
    updateDark();
    connect(&m_scope, &PreferenceValue::valueChanged, this, &TalliskWatchApp::ledgerScopeChanged);
    connect(&m_appTheme, &PreferenceValue::valueChanged, this, [this] {
        Q_EMIT appThemeChanged();
        updateDark();
    });
}

TalliskWatchApp::~TalliskWatchApp() = default;

LedgerStore* TalliskWatchApp::store()
{
    const QString scope = ledgerScope();
    auto it = m_stores.find(scope);
    if (it == m_stores.end()) {
        // The app is the store's QObject parent and so its owner; the map holds plain pointers.
        it = m_stores.emplace(scope, new LedgerStore(scope, m_containers.container(scope), &m_preferences, this)).first;
        if (m_firstFrameShown) {
            // After the screens of the new store have been built.
            QMetaObject::invokeMethod(it->second, [store = it->second] { store->container()->startIntegrityCheck(); },
                                      Qt::QueuedConnection);
        }
    }
    return it->second;
}

void TalliskWatchApp::firstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    for (const auto& [scope, store] : m_stores)
        store->container()->startIntegrityCheck();
}

void TalliskWatchApp::updateDark()
{
    bool isDark = m_deviceDark;
    switch (AppThemes::preferredScheme(appTheme())) {
    case AppThemes::ColorScheme::light: isDark = false; break;
    case AppThemes::ColorScheme::dark: isDark = true; break;
    case AppThemes::ColorScheme::followDevice: break;
    }
    // With the theme forced to light, a device turning dark still gives false here, so
    // deviceDarkChanged is emitted without darkChanged.
    if (isDark == m_dark)
        return;
    m_dark = isDark;
    Q_EMIT darkChanged();
}

void TalliskWatchApp::setDeviceDark(bool isDark)
{
    if (isDark == m_deviceDark)
        return;
    m_deviceDark = isDark;
    Q_EMIT deviceDarkChanged();
    updateDark();
}
