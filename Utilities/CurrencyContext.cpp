/*
 * Answers which currency an entry or account is in and what an account is called. The constructor
 * gives base, quotes and date to the converter and fills two maps keyed by lower-case account id;
 * the const lookups then read them. An entry's own currency comes first, then its account's, then
 * the converter's base.
 */
#include "Utilities/CurrencyContext.h"

#include "Utilities/TextCase.h"

#include <QCoreApplication>
#include <QStringList>

CurrencyContext::CurrencyContext() : CurrencyContext(QStringLiteral("RUB"), {}, {}, Instant{}) {}

CurrencyContext::CurrencyContext(const QString& base, const std::vector<Account>& accounts,
                                 const std::vector<RateQuote>& quotes, Instant asOf)
    : m_converter(base, quotes, asOf)
{
    // Relies on m_converter being built already, since an account without a currency takes its
    // base. Of two ids that differ only in case, the later account replaces the earlier.
    for (const Account& account : accounts) {
        const QString key = TextCase::lower(account.id);
        m_accountCurrencies.insert(key, account.currency.isEmpty() ? m_converter.base() : TextCase::upper(account.currency));
        m_accountNames.insert(key, account.name);
    }
}

const CurrencyContext& CurrencyContext::defaultContext()
{
    static const CurrencyContext context;
    return context;
}

// The reference points into this context, so it must not outlive it. An unknown id gives the base
// currency.
const QString& CurrencyContext::accountCurrencyRef(const QString& id) const
{
    // Keys are lower case and so are most ids: look up as given first, and lower-case only on a miss.
    auto found = m_accountCurrencies.constFind(id);
    // An id that is already lower case would only repeat the same failed lookup.
    if (found == m_accountCurrencies.cend() && !TextCase::isLower(id))
        found = m_accountCurrencies.constFind(TextCase::lower(id));
    return found == m_accountCurrencies.cend() ? m_converter.base() : found.value();
}

QString CurrencyContext::accountCurrency(const QString& id) const { return accountCurrencyRef(id); }

QString CurrencyContext::accountCurrency(const std::optional<QString>& id) const
{
    return id ? accountCurrencyRef(*id) : m_converter.base();
}

// The result may refer to `ownCurrency`, to `scratch` or to this context, so all three must
// outlive its use. "USD" is returned as it stands, "usd" is upper-cased into `scratch`, and an
// empty text falls through to the account.
const QString& CurrencyContext::currencyRef(const std::optional<QString>& ownCurrency,
                                            const std::optional<QString>& accountID, QString& scratch) const
{
    if (ownCurrency && !ownCurrency->isEmpty()) {
        if (TextCase::isUpper(*ownCurrency))
            return *ownCurrency;
        scratch = TextCase::upper(*ownCurrency);
        return scratch;
    }
    return accountID ? accountCurrencyRef(*accountID) : m_converter.base();
}

QString CurrencyContext::currency(const std::optional<QString>& ownCurrency, const std::optional<QString>& accountID) const
{
    QString scratch;
    // Returning by value copies the text before `scratch` goes away.
    return currencyRef(ownCurrency, accountID, scratch);
}

QString CurrencyContext::currency(const LedgerEntry& entry) const { return currency(entry.currency(), entry.accountID()); }

std::optional<QString> CurrencyContext::accountTitle(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    const auto found = m_accountNames.constFind(TextCase::lower(*id));
    // No id gives no title, while an id without an account gets a title of its own, so callers can
    // tell the two apart.
    if (found == m_accountNames.cend())
        return QCoreApplication::translate("CurrencyContext", "Удалённый счёт");
    return found.value();
}

std::optional<QString> CurrencyContext::missingRateWarning(const std::set<QString>& missing) const
{
    if (missing.empty())
        return std::nullopt;
    QStringList lines;
    // With base RUB, the codes EUR and USD give "нет курса EUR→RUB, нет курса USD→RUB".
    for (const QString& code : missing) // a std::set of QString is already in ascending text order
        lines.append(QCoreApplication::translate("CurrencyContext", "нет курса %1→%2").arg(code, m_converter.base()));
    return lines.join(QStringLiteral(", "));
}
