#pragma once

#include "App/ScreenKit/ChoiceListModel.h"
#include "App/ScreenKit/PreferenceValue.h"
#include "App/ScreenKit/ScreenModel.h"
#include "Models/SyncRecord.h"
#include "Platform/AppVersion.h"
#include "Platform/RecordStore/LiveQuery.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class Preferences;

// The settings: the base currency (the "currencyCode" preference, and the synced setting record
// when there is one or the server keeps them), the colour theme ("appTheme"), and the fixed facts
// the screen shows.
class SettingsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString baseCurrency READ baseCurrency WRITE setBaseCurrency NOTIFY currencyChanged)
    // The codes, the context's base first when it is not one of the four.
    Q_PROPERTY(ChoiceListModel* currencyChoices READ currencyChoiceModel CONSTANT)
    Q_PROPERTY(int selectedCurrencyIndex READ selectedCurrencyIndex NOTIFY currencyChanged)
    Q_PROPERTY(QString appTheme READ appTheme WRITE setAppTheme NOTIFY appThemeChanged)
    Q_PROPERTY(ChoiceListModel* themeChoices READ themeChoiceModel CONSTANT)
    Q_PROPERTY(int selectedThemeIndex READ selectedThemeIndex NOTIFY appThemeChanged)
    Q_PROPERTY(QString themeText READ themeText NOTIFY appThemeChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    static inline const QStringList fixedCurrencyCodes{QStringLiteral("RUB"), QStringLiteral("EUR"), QStringLiteral("USD"),
                                                       QStringLiteral("SEK")};

    explicit SettingsModel(QObject* parent = nullptr);
    SettingsModel(Preferences& preferences, QObject* parent = nullptr);
    ~SettingsModel() override;

    QString baseCurrency() const { return context().converter().base(); }
    // Writes the preference and, when the server keeps settings or a setting record exists, that record.
    void setBaseCurrency(const QString& code);
    QStringList currencyCodes() const;
    int selectedCurrencyIndex() const { return int(currencyCodes().indexOf(baseCurrency())); }

    QString appTheme() const { return m_appTheme.value().toString(); }
    void setAppTheme(const QString& rawValue);
    int selectedThemeIndex() const;
    QString themeText() const;
    static QString themeText(const QString& rawValue);

    static QString version() { return AppVersion::text(); }

    bool serverSupportsAccounts() const { return account() && account()->supportsAccounts(); }

    Q_INVOKABLE void chooseCurrency(int index);
    Q_INVOKABLE void chooseTheme(int index);

    ChoiceListModel* currencyChoiceModel() { return &m_currencyChoices; }
    ChoiceListModel* themeChoiceModel() { return &m_themeChoices; }

Q_SIGNALS:
    void currencyChanged();
    void appThemeChanged();

private:
    void updateCurrencyChoices();

    PreferenceValue m_currencyCode;
    PreferenceValue m_appTheme;
    ScreenQueries::Handle<LiveQuery<SyncRecord>> m_baseSetting;
    ChoiceListModel m_currencyChoices;
    ChoiceListModel m_themeChoices;
};
