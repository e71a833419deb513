/*
 * Mirrors two preferences, the ledger scope and the theme, and hands out the ledger store that
 * belongs to the current scope. A preference change is compared with the copy held here, and
 * signals go out only when the value differs. Whether the app is dark follows from the theme
 * together with the device's own setting, so both inputs can change it. Stores are created on
 * first request and kept by scope.
 */
#include "App/TalliskWatchApp.h"

#include "Platform/Preferences.h"
#include "Shared/AppTheme.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/ServerAccountStore.h"

TalliskWatchApp::TalliskWatchApp(Preferences& preferences, ServerAccountStore& account, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_account(account)
{
    m_scope = readString(LedgerSelection::scopeKey, QString());
    m_appTheme = readString(appThemeKey, AppThemes::rawValue(AppTheme::system));
    connect(&m_preferences, &Preferences::changed, this, &TalliskWatchApp::preferenceChanged);
}

TalliskWatchApp::~TalliskWatchApp() = default;

QString TalliskWatchApp::readString(const QString& key, const QString& fallback) const
{
    return m_preferences.string(key).value_or(fallback);
}

void TalliskWatchApp::preferenceChanged(const QString& key)
{
    if (key == LedgerSelection::scopeKey) {
        const QString scope = readString(key, QString());
        if (scope != m_scope) {
            m_scope = scope;
            Q_EMIT ledgerScopeChanged();
        }
    } else if (key == appThemeKey) {
        const QString theme = readString(key, AppThemes::rawValue(AppTheme::system));
        if (theme != m_appTheme) {
            // Taken before the theme changes, for comparison afterwards. Going from following a
            // dark device to the dark theme emits appThemeChanged but not darkChanged.
            const bool wasDark = dark();
            m_appTheme = theme;
            Q_EMIT appThemeChanged();
            if (dark() != wasDark)
                Q_EMIT darkChanged();
        }
    }
}

LedgerStore* TalliskWatchApp::store()
{
    auto it = m_stores.find(m_scope);
    // Returning to an earlier scope finds the same store object again. This object is the parent,
    // so the stores are deleted with it and callers must not delete them.
    if (it == m_stores.end())
        it = m_stores.emplace(m_scope, new LedgerStore(m_scope, m_containers.container(m_scope), this)).first;
    return it->second;
}

bool TalliskWatchApp::dark() const
{
    switch (AppThemes::preferredScheme(m_appTheme)) {
    case AppThemes::ColorScheme::light: return false;
    case AppThemes::ColorScheme::dark: return true;
    case AppThemes::ColorScheme::followDevice: break;
    }
    return m_deviceDark;
}

void TalliskWatchApp::setDeviceDark(bool isDark)
{
    if (isDark == m_deviceDark)
        return;
    const bool wasDark = dark();
    m_deviceDark = isDark;
    Q_EMIT deviceDarkChanged();
    // With a fixed light or dark theme the device's switch leaves dark() as it was, so just
    // deviceDarkChanged goes out.
    if (dark() != wasDark)
        Q_EMIT darkChanged();
}
