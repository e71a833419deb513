#include "tools/LedgerExport.h"

#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Platform/Calendar.h"
#include "Utilities/CurrencyContext.h"
#include "Utilities/Money.h"
#include "Utilities/TextCase.h"

#include <QDateTime>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

// Cannot meet the key of a real account, because accountKey puts "#" in front of those.
const QString kNoAccountKey = QStringLiteral("-");
const QString kUnnamed = QStringLiteral("Без названия");

// The day is the one in the calendar's time zone, not in UTC, so an operation shortly after
// midnight keeps its local date.
QByteArray dateText(Instant instant)
{
    const qint64 millis = Instants::toMicros(instant) / 1000;
    return QDateTime::fromMSecsSinceEpoch(millis, Calendar::timeZone()).date().toString(Qt::ISODate).toUtf8();
}

// A currency as a journal commodity: a plain code as it is, anything else in double quotes (which
// cannot hold a double quote or a line break themselves).
QByteArray commodity(const QString& code)
{
    // Only ASCII letters count as plain: RUB stays RUB, while "US$" is written with quotes around
    // it.
    const bool plain = !code.isEmpty() && std::all_of(code.begin(), code.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
    if (plain)
        return code.toUtf8();
    QString quoted = code;
    quoted.replace(u'"', u'\'');
    // Spaces and control characters become underscores, so "my coin" gives "my_coin" in quotes. An
    // empty code becomes a quoted question mark, as an amount here always carries a commodity.
    for (QChar& c : quoted)
        if (c.isSpace() || c.category() == QChar::Other_Control)
            c = u'_';
    return '"' + (quoted.isEmpty() ? QByteArray("?") : quoted.toUtf8()) + '"';
}

// A note inside a journal comment, as a JSON string: one line, and exact. As the value of a "note:"
// tag it is not searched for dates, which ledger does in a bare comment ("[2024/13/45]" would fail).
QByteArray quotedNote(const QString& note)
{
    QByteArray text = "\"";
    // Goes byte by byte through the UTF-8 text. Bytes from 0x80 up belong to longer characters and
    // pass unchanged; the unsigned cast matters because a signed char would make them negative and
    // so look like control characters.
    for (const char c : note.toUtf8()) {
        switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                text += QByteArray("\\u00") + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                text += c;
        }
    }
    return text + '"';
}

// Quotes a field only when it holds a comma, a quote or a line break. Inner quotes are doubled, so
// 5" pipe becomes "5"" pipe".
QByteArray csvField(const QString& value)
{
    QByteArray text = value.toUtf8();
    if (!text.contains(',') && !text.contains('"') && !text.contains('\n') && !text.contains('\r'))
        return text;
    text.replace('"', "\"\"");
    return '"' + text + '"';
}

} // namespace

LedgerExport::LedgerExport(const std::vector<std::shared_ptr<FinanceAccount>>& accounts,
                           const std::vector<std::shared_ptr<FinanceTransaction>>& transactions,
                           const std::vector<std::shared_ptr<FinanceTransfer>>& transfers, const CurrencyContext& currency)
{
    for (const auto& record : accounts)
        addAccount(accountKey(record->syncID()), record->name(), record->syncID());
    // Makes sure that an entry's key is in m_accounts, which account() relies on, since it reads
    // the found element without a check. A missing id gets an empty name, an id without a record
    // the name for a deleted account.
    const auto known = [&](const std::optional<QString>& id) {
        const QString key = accountKey(id);
        if (!m_accounts.contains(key))
            addAccount(key, id ? QStringLiteral("Удалённый счёт") : QString(), id.value_or(QString()));
        return key;
    };

    m_entries.reserve(transactions.size() + transfers.size());
    for (const auto& record : transactions) {
        Entry entry;
        entry.kind = record->isBalanceAdjustment() ? Kind::adjustment
                     : record->kind() == TransactionKind::income ? Kind::income
                                                                 : Kind::expense;
        entry.date = record->date();
        entry.id = record->wireID();
        entry.note = record->note();
        entry.category = record->categoryName();
        entry.account = known(record->accountID());
        const std::int64_t cents = Money::cents(record->amount());
        // Income adds to the balance and the rest takes from it, so an expense of 12.50 is stored
        // as -1250. A balance adjustment follows its own kind in the same way. INT64_MIN has no
        // positive counterpart, so it becomes INT64_MAX instead of overflowing.
        entry.cents = record->kind() == TransactionKind::income ? cents : (cents == INT64_MIN ? INT64_MAX : -cents);
        // The accounts screen counts an operation in its account's currency whatever its own code says.
        entry.currency = record->accountID() ? currency.accountCurrency(*record->accountID())
                                             : currency.currency(record->currency(), std::nullopt);
        const QString own = currency.currency(record->currency(), record->accountID());
        if (own != entry.currency)
            entry.ownCurrency = own;
        m_entries.push_back(std::move(entry));
    }
    for (const auto& record : transfers) {
        Entry entry;
        entry.kind = Kind::transfer;
        entry.date = record->date();
        entry.id = record->syncID();
        entry.note = record->note();
        entry.account = known(record->fromAccountID());
        const std::int64_t cents = Money::cents(record->amount());
        entry.cents = cents == INT64_MIN ? INT64_MAX : -cents;
        entry.currency = currency.accountCurrency(record->fromAccountID());
        entry.toAccount = known(record->toAccountID());
        // Without an amount of its own for the receiving side, the transfer arrives with the
        // amount that was sent.
        entry.toCents = Money::cents(record->toAmount().value_or(record->amount()));
        entry.toCurrency = currency.accountCurrency(record->toAccountID());
        m_entries.push_back(std::move(entry));
    }
    // The id settles the order within one instant, so the output does not depend on the order in
    // which the store handed the records over. Entries equal in both keep their input order.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry& a, const Entry& b) { return std::tie(a.date, a.id) < std::tie(b.date, b.id); });
    nameJournalAccounts();
}

// Ids are compared in lower case, so a reference that differs from the account's id only in case
// still finds it.
QString LedgerExport::accountKey(const std::optional<QString>& id)
{
    return id ? QStringLiteral("#") + TextCase::lower(*id) : kNoAccountKey;
}

// The first name for a key wins and later ones are ignored. The hash and the order list grow
// together, so m_accountOrder holds each key once, which the counting in nameJournalAccounts
// needs.
void LedgerExport::addAccount(const QString& key, const QString& name, const QString& id)
{
    if (m_accounts.contains(key))
        return;
    m_accounts.insert(key, Account{name, id, QString()});
    m_accountOrder.push_back(key);
}

// Works in two passes, because whether a name clashes is known only when all of them are counted.
// The cleaned names are counted, so two names that differ only in spacing clash too.
void LedgerExport::nameJournalAccounts()
{
    // Two accounts of one name would add up in the journal, so every one of a clash gets the start
    // of its id; "Без счёта" is taken by the operations without an account.
    QHash<QString, int> uses;
    const QString none = QStringLiteral("Без счёта");
    const auto levelOf = [&](const QString& key) {
        return key == kNoAccountKey ? none : accountLevel(m_accounts[key].name);
    };
    for (const QString& key : m_accountOrder)
        ++uses[levelOf(key)];
    // Keeps the name reserved even when no operation lacks an account, so a user's account of that
    // name gets its suffix in every export.
    if (!m_accounts.contains(kNoAccountKey))
        ++uses[none];
    for (const QString& key : m_accountOrder) {
        QString level = levelOf(key);
        // Two accounts named "Cash" with ids starting 1a2b3c4d and 5e6f7a8b become "Cash
        // (1a2b3c4d)" and "Cash (5e6f7a8b)".
        if (key != kNoAccountKey && uses.value(level) > 1)
            level += QStringLiteral(" (%1)").arg(accountLevel(m_accounts[key].id).left(8));
        m_accounts[key].journalName = QStringLiteral("Assets:") + level;
    }
}

// A gap is only remembered and is written before the next visible character, so spaces at the
// start and the end vanish: "  My \t card " becomes "My card".
QString LedgerExport::accountLevel(const QString& name)
{
    QString level;
    level.reserve(name.size());
    bool space = false;
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            space = true;
            continue;
        }
        if (space && !level.isEmpty())
            level += u' ';
        space = false;
        level += c == u':' ? QChar(0xFF1A) : c;
    }
    return level.isEmpty() ? kUnnamed : level;
}

QByteArray LedgerExport::decimal(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negating as unsigned is defined for INT64_MIN too, where a signed minus would overflow. The
    // sign is added at the end, so -5 cents gives "-0.05" and does not lose its minus to the zero
    // units.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    QByteArray text = QByteArray::number(magnitude / 100) + '.' + QByteArray::number(magnitude % 100).rightJustified(2, '0');
    return negative ? '-' + text : text;
}

// Calls `out` once for the CSV header and once per entry. An empty export is the header alone in
// CSV and no call at all in the journal format.
void LedgerExport::write(Format format, const std::function<void(const QByteArray&)>& out) const
{
    if (format == Format::csv)
        out("date,kind,account,accountId,category,amount,currency,note,id,toAccount,toAccountId,toAmount,toCurrency\r\n");
    for (const Entry& entry : m_entries)
        out(format == Format::csv ? csvRow(entry) : ledgerEntry(entry));
}

// The postings of an entry are built to add up to zero, as double entry demands: an expense of
// 12.50 takes 12.50 from the account and adds 12.50 to its category.
QByteArray LedgerExport::ledgerEntry(const Entry& entry) const
{
    // Indexed by Kind, so the order has to follow that enum.
    static const QByteArray titles[] = {"Расход", "Доход", "Корректировка баланса", "Перевод"};
    const auto posting = [](const QString& account, std::int64_t cents, const QString& code, const QByteArray& price = {}) {
        // The two spaces before the amount end the account name, which may hold single spaces
        // itself.
        return "    " + account.toUtf8() + "  " + decimal(cents) + ' ' + commodity(code) + price + '\n';
    };
    QByteArray text = dateText(entry.date) + " * " + titles[int(entry.kind)] + '\n';
    text += "    ; id: " + entry.id.toUtf8() + '\n';
    if (!entry.note.isEmpty())
        text += "    ; note: " + quotedNote(entry.note) + '\n';
    if (!entry.ownCurrency.isEmpty())
        text += "    ; currency: " + entry.ownCurrency.toUtf8() + '\n';

    const QString& from = account(entry.account).journalName;
    switch (entry.kind) {
    case Kind::expense:
    case Kind::income:
    case Kind::adjustment: {
        const QString category = accountLevel(entry.category);
        const QString other = entry.kind == Kind::adjustment ? QStringLiteral("Equity:Корректировка баланса")
                              : entry.kind == Kind::income    ? QStringLiteral("Income:") + category
                                                              : QStringLiteral("Expenses:") + category;
        text += posting(from, entry.cents, entry.currency);
        text += posting(other, entry.cents == INT64_MIN ? INT64_MAX : -entry.cents, entry.currency);
        break;
    }
    case Kind::transfer: {
        const QString& to = account(entry.toAccount).journalName;
        // In one currency no price is needed. If 100.00 leaves and 98.00 arrives, the postings are
        // 98.00, -100.00 and 2.00 for the difference.
        if (entry.currency == entry.toCurrency) {
            text += posting(to, entry.toCents, entry.toCurrency);
            text += posting(from, entry.cents, entry.currency);
            // A transfer that arrives with another amount in the same currency keeps the difference aside.
            if (entry.toCents + entry.cents != 0)
                text += posting(QStringLiteral("Equity:Разница переводов"), -(entry.toCents + entry.cents), entry.currency);
        } else if (entry.toCents > 0 && entry.cents < 0) {
            // "@@" gives the total price of the posting: 100.00 USD @@ 9000.00 RUB balances
            // -9000.00 RUB. The price is written without a sign, which is why this branch wants
            // money leaving one side and arriving on the other.
            text += posting(to, entry.toCents, entry.toCurrency, " @@ " + decimal(-entry.cents) + ' ' + commodity(entry.currency));
            text += posting(from, entry.cents, entry.currency);
        } else {
            // No price can be read from amounts that are zero or run the wrong way: each side is
            // balanced against the exchange account on its own.
            const QString exchange = QStringLiteral("Equity:Обмен валют");
            text += posting(to, entry.toCents, entry.toCurrency);
            text += posting(exchange, -entry.toCents, entry.toCurrency);
            text += posting(from, entry.cents, entry.currency);
            text += posting(exchange, -entry.cents, entry.currency);
        }
        break;
    }
    }
    // The empty line ends the entry and keeps it apart from the next.
    return text + '\n';
}

// The fields follow the header line in write, so a new column has to be added in both places.
// Dates and amounts hold only digits, dashes and dots and need no quoting.
QByteArray LedgerExport::csvRow(const Entry& entry) const
{
    static const QString kinds[] = {QStringLiteral("expense"), QStringLiteral("income"), QStringLiteral("adjustment"),
                                    QStringLiteral("transfer")};
    // CSV shows the user's own account name, not the journal name, so accounts that share a name
    // are told apart by the id column.
    const Account& from = account(entry.account);
    QList<QByteArray> fields{dateText(entry.date),
                             csvField(kinds[int(entry.kind)]),
                             csvField(from.name),
                             csvField(from.id),
                             csvField(entry.category),
                             decimal(entry.cents),
                             csvField(entry.currency),
                             csvField(entry.note),
                             csvField(entry.id)};
    if (entry.kind == Kind::transfer) {
        const Account& to = account(entry.toAccount);
        fields << csvField(to.name) << csvField(to.id) << decimal(entry.toCents) << csvField(entry.toCurrency);
    } else {
        // Four empty fields stand for the receiving side, so that each row has the thirteen
        // columns of the header.
        fields << QByteArray() << QByteArray() << QByteArray() << QByteArray();
    }
    return fields.join(',') + "\r\n";
}
