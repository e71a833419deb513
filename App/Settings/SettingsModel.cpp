/*
 * Backs the settings screen by joining two stored preferences with the base currency that the
 * screen context works with. The displayed currency is read from the context's converter, not from
 * the preference, so a choice is written out first and shows once the context reports a change.
 * That report becomes currencyChanged, which also rebuilds the currency list. The theme is
 * simpler: its preference value is both what is shown and what is written. Both choice lists are
 * filled in the constructor, and a row index from the screen is turned back into a code or raw
 * value before it is stored.
 */
#include "App/Settings/SettingsModel.h"

#include "App/ScreenKit/CurrencyContextProvider.h"
#include "Platform/Preferences.h"
#include "Shared/AppTheme.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

SettingsModel::SettingsModel(QObject* parent) : SettingsModel(Preferences::standard(), parent) {}

SettingsModel::SettingsModel(Preferences& preferences, QObject* parent)
    : ScreenModel(parent), m_currencyCode(preferences), m_appTheme(preferences),
      m_baseSetting(queries().fetch(CurrencyContextProvider::baseCurrencySettings()))
{
    m_currencyCode.setDefaultValue(CurrencyContextProvider::defaultCurrencyCode);
    m_currencyCode.setKey(CurrencyContextProvider::currencyCodeKey);
    m_appTheme.setDefaultValue(AppThemes::rawValue(AppTheme::system));
    m_appTheme.setKey(AppThemes::preferenceKey);
    connect(&m_appTheme, &PreferenceValue::valueChanged, this, &SettingsModel::appThemeChanged);
    connect(this, &ScreenModel::contextChanged, this, &SettingsModel::currencyChanged);
    // Connected here, before a view can bind to the model. Qt calls slots in connection order, so
    // the list already holds the new codes when a binding reads selectedCurrencyIndex again.
    connect(this, &SettingsModel::currencyChanged, this, &SettingsModel::updateCurrencyChoices);

    std::vector<ChoiceListModel::Choice> themes;
    for (AppTheme theme : AppThemes::allCases)
        themes.push_back({AppThemes::rawValue(theme), themeText(AppThemes::rawValue(theme))});
    m_themeChoices.setChoices(std::move(themes));
    updateCurrencyChoices();
}

SettingsModel::~SettingsModel() = default;

QStringList SettingsModel::currencyCodes() const
{
    // With base EUR the four fixed codes stay in place and EUR is index 1. With base GBP the
    // result is GBP, RUB, EUR, USD, SEK and the base is index 0, so the selected index is found in
    // both cases.
    const QString base = baseCurrency();
    if (fixedCurrencyCodes.contains(base))
        return fixedCurrencyCodes;
    return QStringList{base} + fixedCurrencyCodes;
}

void SettingsModel::updateCurrencyChoices()
{
    std::vector<ChoiceListModel::Choice> choices;
    for (const QString& code : currencyCodes())
        choices.push_back({code, code});
    m_currencyChoices.setChoices(std::move(choices));
}

void SettingsModel::setBaseCurrency(const QString& code)
{
    // The preference is written before the checks below, so the choice is kept even with no open
    // store or no synced setting. Nothing is emitted here, as baseCurrency() follows the context.
    m_currencyCode.setValue(code);
    // Worked out once, as it decides both whether to write a record and whether to change the
    // existing one or insert another.
    const bool hasRecord = m_baseSetting && !m_baseSetting->results().empty();
    if (!store() || !(serverSupportsAccounts() || hasRecord))
        return;
    // Choosing EUR gives the compact object {"value":"EUR"}.
    const QByteArray payload = QJsonDocument(QJsonObject{{QStringLiteral("value"), code}}).toJson(QJsonDocument::Compact);
    if (payload.isEmpty())
        return;
    if (hasRecord) {
        SyncRecord& record = *m_baseSetting->results().front();
        record.setPayload(payload);
        // The record's previous stamp is passed along with the account; a new record, below, has
        // none to pass.
        record.setSyncUpdatedAt(ServerAccountStore::localChangeStamp(account(), record.syncUpdatedAt()));
    } else {
        store()->context().insert(std::make_shared<SyncRecord>(QStringLiteral("setting"), QStringLiteral("baseCurrency"), payload,
                                                               ServerAccountStore::localChangeStamp(account())));
    }
}

void SettingsModel::chooseCurrency(int index)
{
    // The codes are built again from the current base, in the order the list was filled. An index
    // of -1, meaning no selection, is ignored.
    const QStringList codes = currencyCodes();
    if (index >= 0 && index < codes.size())
        setBaseCurrency(codes[index]);
}

void SettingsModel::setAppTheme(const QString& rawValue) { m_appTheme.setValue(rawValue); }

int SettingsModel::selectedThemeIndex() const
{
    const auto& choices = m_themeChoices.choices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].key == appTheme())
            return int(i);
    // No row matches a stored value outside the known themes, although themeText() then still
    // shows the system theme's name.
    return -1;
}

QString SettingsModel::themeText() const { return themeText(appTheme()); }

QString SettingsModel::themeText(const QString& rawValue)
{
    switch (AppThemes::fromRawValue(rawValue).value_or(AppTheme::system)) {
    case AppTheme::system: return QCoreApplication::translate("SettingsModel", "Системная");
    case AppTheme::light: return QCoreApplication::translate("SettingsModel", "Светлая");
    case AppTheme::dark: return QCoreApplication::translate("SettingsModel", "Тёмная");
    }
    return {};
}

void SettingsModel::chooseTheme(int index)
{
    const auto& choices = m_themeChoices.choices();
    if (index >= 0 && std::size_t(index) < choices.size())
        setAppTheme(choices[std::size_t(index)].key);
}
