#include "Utilities/CurrencyContext.h"

#include "Utilities/TextCase.h"

#include <QStringList>

CurrencyContext::CurrencyContext() : CurrencyContext(QStringLiteral("RUB"), {}, {}, Instant{}) {}

CurrencyContext::CurrencyContext(const QString& base, const std::vector<Account>& accounts,
                                 const std::vector<RateQuote>& quotes, Instant asOf)
    : m_converter(base, quotes, asOf)
{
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

QString CurrencyContext::accountCurrency(const QString& id) const
{
    const auto found = m_accountCurrencies.constFind(TextCase::lower(id));
    return found == m_accountCurrencies.cend() ? m_converter.base() : found.value();
}

QString CurrencyContext::accountCurrency(const std::optional<QString>& id) const
{
    return id ? accountCurrency(*id) : m_converter.base();
}

QString CurrencyContext::currency(const std::optional<QString>& ownCurrency, const std::optional<QString>& accountID) const
{
    if (ownCurrency && !ownCurrency->isEmpty())
        return TextCase::upper(*ownCurrency);
    return accountCurrency(accountID);
}

QString CurrencyContext::currency(const LedgerEntry& entry) const { return currency(entry.currency(), entry.accountID()); }

std::optional<QString> CurrencyContext::accountTitle(const std::optional<QString>& id) const
{
    if (!id)
        return std::nullopt;
    const auto found = m_accountNames.constFind(TextCase::lower(*id));
    if (found == m_accountNames.cend())
        return QStringLiteral("Удалённый счёт");
    return found.value();
}

std::optional<QString> CurrencyContext::missingRateWarning(const std::set<QString>& missing) const
{
    if (missing.empty())
        return std::nullopt;
    QStringList lines;
    for (const QString& code : missing) // a std::set of QString is already in ascending text order
        lines.append(QStringLiteral("нет курса ") + code + QStringLiteral("→") + m_converter.base());
    return lines.join(QStringLiteral(", "));
}
