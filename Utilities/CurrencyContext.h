#pragma once

#include "Models/LedgerEntry.h"
#include "Utilities/CurrencyConverter.h"

#include <QHash>
#include <QString>

#include <optional>
#include <set>
#include <vector>

// What every screen needs to put amounts into the base currency: the converter and the currency
// and name of every known account. Built whole from the store and never changed afterwards.
class CurrencyContext {
public:
    struct Account {
        QString id;
        QString name;
        QString currency;
    };

    // Base "RUB", no accounts, no rates.
    CurrencyContext();
    CurrencyContext(const QString& base, const std::vector<Account>& accounts, const std::vector<RateQuote>& quotes,
                    Instant asOf);

    // The context screens use when nothing provides one; built on first use.
    static const CurrencyContext& defaultContext();

    const CurrencyConverter& converter() const { return m_converter; }
    // Keyed by lower-case account id; currencies upper case.
    const QHash<QString, QString>& accountCurrencies() const { return m_accountCurrencies; }
    const QHash<QString, QString>& accountNames() const { return m_accountNames; }

    // The account's currency; the base for an absent or unknown id.
    QString accountCurrency(const std::optional<QString>& id) const;
    QString accountCurrency(const QString& id) const;

    // An operation's own currency when it has one, else its account's, else the base. Upper case.
    QString currency(const LedgerEntry& entry) const;
    QString currency(const std::optional<QString>& ownCurrency, const std::optional<QString>& accountID) const;

    // The same for loops over many operations: refers to text the context or the operation already
    // holds instead of copying it. `scratch` receives the code when it has to be upper-cased; the
    // result lives as long as the context, the operation's text and `scratch`.
    const QString& currencyRef(const std::optional<QString>& ownCurrency, const std::optional<QString>& accountID,
                               QString& scratch) const;
    const QString& accountCurrencyRef(const QString& id) const;

    // The account's name, "Удалённый счёт" for an id no longer known, absent for no id.
    std::optional<QString> accountTitle(const std::optional<QString>& id) const;

    // "нет курса USD→RUB, нет курса EUR→RUB" style text for the currencies without a rate, in code
    // order; absent when none is missing.
    std::optional<QString> missingRateWarning(const std::set<QString>& missing) const;

private:
    CurrencyConverter m_converter;
    QHash<QString, QString> m_accountCurrencies;
    QHash<QString, QString> m_accountNames;
};
