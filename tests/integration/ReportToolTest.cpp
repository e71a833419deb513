/*
 * Runs the report program as a child process and checks what its user sees: exit code, standard
 * output and standard error. The parameterized test fills a store for one case, works out the
 * expected balances with the application's own calculations, then exports that store as a journal
 * and as CSV. The journal is totalled by the external ledger and hledger programs, the CSV by a
 * small reader here. Each result is brought down to whole cents per account and currency with
 * zeros dropped, so plain equality can compare them. A store is written and let go in an inner
 * scope before the report program reads its file.
 */
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Platform/AppVersion.h"
#include "Platform/Calendar.h"
#include "Platform/Instant.h"
#include "Platform/RecordStore/RecordContainer.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/BuildCurrencyContext.h"
#include "Utilities/FinanceCalculations.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <map>

#include <gtest/gtest.h>

namespace {

// What a child process left behind. runProcess fills the members by position, so their order
// matters.
struct Outcome {
    int exitCode;
    QString out;
    QString err;
};

Outcome runProcess(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program could not be started, so a missing binary is reported
    // here with its path. EXPECT does not stop the test; the caller still gets an Outcome to
    // check.
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

Outcome report(const QStringList& arguments) { return runProcess(QStringLiteral(TALLISK_REPORT_BINARY), arguments); }

} // namespace

TEST(ReportTool, HelpAndVersionGoToStandardOutputAndSucceed)
{
    const Outcome help = report({QStringLiteral("--help")});
    const Outcome version = report({QStringLiteral("--version")});
    // A shortened option name must count as a usage mistake, not as an abbreviation of --store.
    const Outcome wrong = report({QStringLiteral("--stor")});

    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Использование: tallisk-report --store"))) << help.out.toStdString();
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QStringLiteral("tallisk-report ") + AppVersion::text() + u'\n');
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_TRUE(wrong.err.startsWith(QStringLiteral("Использование:")));
}

TEST(ReportTool, ReportsAStoreInRussianAndRefusesAnUnknownCurrency)
{
    const QString name = QStringLiteral("report-tool");
    {
        // The inner scope drops this hold on the store before the child process opens the same
        // file.
        auto store = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        const Instant now = Clock::now();
        // Dated now so that the line for the current month picks it up. One expense of 250.5 and
        // no income gives both the balance of -250,50 and the monthly line with 0 received.
        store->mainContext().insert(std::make_shared<FinanceTransaction>(
            QUuid::createUuid(), 250.5, now, QString(), QStringLiteral("Еда"), QStringLiteral("fork.knife"), QString(),
            QStringLiteral("orange"), false, TransactionKind::expense, std::nullopt, QStringLiteral("RUB"), now));
        store->mainContext().save();
    }
    const QString file = RecordContainer::filePathFor(name);

    const Outcome shown = report({QStringLiteral("--store"), file});
    const Outcome unknown = report({QStringLiteral("--store"), file, QStringLiteral("--currency"), QStringLiteral("XQZ")});
    const Outcome missing = report({QStringLiteral("--store"), file + QStringLiteral(".gone")});

    EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // The decimal comma and the no-break space (U+00A0) before the currency sign belong to the
    // expected text; an ordinary space would not match.
    EXPECT_TRUE(shown.out.startsWith(QStringLiteral("Общий баланс: -250,50\u00a0₽\n"))) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(QStringLiteral("Этот месяц: доходы 0\u00a0₽, расходы 250,50\u00a0₽"))) << shown.out.toStdString();
    // Arguments that cannot be used end with code 2, a store file that is not there with code 1,
    // so a calling script can tell them apart.
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(QStringLiteral("неизвестный код валюты «XQZ»"))) << unknown.err.toStdString();
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("нет файла хранилища"))) << missing.err.toStdString();
}

// A named namespace: the test programs are built from batches of files, and these helpers'
// short names must not meet a neighbour's.
namespace report_export {

// A small RFC 4180 reader: quoted fields may hold commas, doubled quotes and line breaks; records end
// in CRLF (a bare LF is taken too). Fails the test on text that is not well-formed.
std::vector<QStringList> readCsv(const QString& text)
{
    std::vector<QStringList> rows;
    QStringList row;
    QString field;
    // Together these two flags are the reader's state. An opening quote counts as the start of a
    // field, so a text that is just "" still gives one record with one empty field.
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // This must be tested before the closing quote. In "a""b" the second quote is followed
            // by a third, so one quote is kept, the third is skipped, and the field becomes a"b.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
                // After a closing quote just a comma, a line break or the end of the text may
                // follow.
                if (i + 1 < text.size() && text[i + 1] != u',' && text[i + 1] != u'\r' && text[i + 1] != u'\n')
                    ADD_FAILURE() << "text after a closing quote at " << i;
            } else {
                field += c;
            }
        } else if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            fieldStarted = false;
        } else if (c == u'\r' || c == u'\n') {
            // CR and LF together end one record. Without the skip, the LF would add a second row
            // holding one empty field.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            row << field;
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            if (c == u'"')
                ADD_FAILURE() << "a quote inside an unquoted field at " << i;
            field += c;
            fieldStarted = true;
        }
    }
    EXPECT_FALSE(quoted) << "the text ends inside quotes";
    // Takes in a last record that has no line break. For "a," the row already holds a, so the
    // empty field after the comma is kept. After a final line break both conditions are false and
    // no extra row appears.
    if (fieldStarted || !row.isEmpty()) {
        row << field;
        rows.push_back(row);
    }
    return rows;
}

// Cents of a decimal text with at most two fraction digits, read exactly.
std::int64_t centsOf(QString text)
{
    text = text.trimmed();
    // The sign is set aside and applied to the whole sum at the end, because a whole part of zero
    // cannot carry it: "-0.05" gives 0 * 100 + 5 = 5 and then -5.
    const bool negative = text.startsWith(u'-');
    if (negative)
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString units = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    bool unitsOk = false;
    bool fractionOk = fraction.isEmpty();
    const std::int64_t whole = units.toLongLong(&unitsOk);
    // Padding goes on the right, since the first fraction digit means tenths: "2.5" becomes 2 and
    // "50", that is 250 cents, while "2.05" gives 205.
    const std::int64_t part = fraction.isEmpty() ? 0 : fraction.leftJustified(2, u'0').toLongLong(&fractionOk);
    // Empty text, a missing whole part such as ".5", a thousands separator or a third fraction
    // digit fails the test here.
    EXPECT_TRUE(unitsOk && fractionOk && fraction.size() <= 2) << "not an amount: " << text.toStdString();
    return (negative ? -1 : 1) * (whole * 100 + part);
}

// Journal account (or account id for the CSV) → currency → cents; zero balances left out.
using Balances = std::map<QString, std::map<QString, std::int64_t>>;

// Works on its own copy. An account whose currencies are all gone is erased too, since map
// equality would count an empty inner map as a difference. erase returns the next position, so the
// loop does not step forward again after it.
Balances withoutZeros(Balances balances)
{
    for (auto account = balances.begin(); account != balances.end();) {
        std::erase_if(account->second, [](const auto& entry) { return entry.second == 0; });
        account = account->second.empty() ? balances.erase(account) : std::next(account);
    }
    return balances;
}

// Only the asset accounts: what the accounts screen shows.
Balances assetsOnly(Balances balances)
{
    // Journal entries also post to accounts outside Assets, which the expected balances do not
    // hold.
    std::erase_if(balances, [](const auto& entry) { return !entry.first.startsWith(QStringLiteral("Assets:")); });
    return balances;
}

// The balance report of `program` (ledger or hledger) over the journal `file`, one account a line and
// no total, in the `format` asked for; fails the test when the program does not succeed.
QString balanceReport(const QString& program, const QString& file, const QStringList& format)
{
    const Outcome outcome =
        runProcess(program, QStringList{QStringLiteral("-f"), file, QStringLiteral("balance"), QStringLiteral("--flat"), QStringLiteral("--no-total")} + format);
    EXPECT_EQ(outcome.exitCode, 0) << program.toStdString() << ": " << outcome.err.toStdString();
    return outcome.out;
}

// `ledger balance` with one account per line ("account<TAB>amount"); an account holding several
// currencies continues on lines of their own.
// `atCost`: amounts bought with a price (@@) count as what was paid for them.
Balances ledgerBalances(const QString& file, bool atCost = false)
{
    // A tab parts the two columns because account names in these cases hold spaces, semicolons,
    // quotes and brackets.
    QStringList format{QStringLiteral("--balance-format"), QStringLiteral("%(account)\t%(scrub(display_total))\n")};
    if (atCost)
        format << QStringLiteral("--basis");
    Balances balances;
    QString account;
    for (const QString& line : balanceReport(QStringLiteral("ledger"), file, format).split(u'\n', Qt::SkipEmptyParts)) {
        QString amount = line;
        // A line without a tab belongs to the account named last, which is why that name is kept
        // outside the loop. "Assets:X", a tab and "10 RUB", followed by a line "5 USD", give 1000
        // RUB cents and 500 USD cents, both for Assets:X.
        if (const qsizetype tab = line.indexOf(u'\t'); tab >= 0) {
            account = line.left(tab);
            amount = line.mid(tab + 1);
        }
        // The number stands before the first space and the commodity after it. Quotes round a
        // commodity name are removed so that the key equals the plain currency code.
        const qsizetype space = amount.indexOf(u' ');
        QString commodity = amount.mid(space + 1);
        commodity.remove(u'"');
        balances[account][commodity] += centsOf(amount.left(space));
    }
    return withoutZeros(balances);
}

// The bare layout puts account, commodity and number in separate columns, so an account with two
// currencies comes as two rows and no amount text has to be split.
Balances hledgerBalances(const QString& file)
{
    const std::vector<QStringList> rows = readCsv(
        balanceReport(QStringLiteral("hledger"), file, {QStringLiteral("--layout=bare"), QStringLiteral("-O"), QStringLiteral("csv")}));
    Balances balances;
    // Row 0 is the header. For a row that is too short, value() gives an empty string, which
    // centsOf reports, instead of reading past the end.
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].size(), 3);
        balances[rows[i].value(0)][rows[i].value(1)] += centsOf(rows[i].value(2));
    }
    return withoutZeros(balances);
}

// One filled store and what the journal must call its accounts. The test saves after fill has run,
// so fill need not. An account id that gets a balance but has no entry in journalNames stops the
// test.
struct ExportCase {
    const char* title;
    std::function<void(RecordContext&)> fill;
    // Account id → the journal account it must appear as.
    std::map<QString, QString> journalNames;
};

std::shared_ptr<FinanceAccount> account(const QString& id, const QString& name, const QString& currency)
{
    auto record = std::make_shared<FinanceAccount>(id, Clock::now());
    record->setName(name);
    record->setCurrency(currency);
    return record;
}

std::shared_ptr<FinanceTransaction> operation(double amount, TransactionKind kind, const QString& category, std::optional<QString> accountID,
                                              std::optional<QString> currency = std::nullopt, const QString& note = QString(),
                                              bool adjustment = false)
{
    // Each call moves one day on and the counter is shared by all cases, so dates differ within
    // any 400 calls in a row. The first call gives 1700000000 + 86400 = 1700086400 seconds.
    static std::int64_t day = 0;
    const Instant date = Instants::fromSeconds(1700000000 + 86400 * (++day % 400));
    return std::make_shared<FinanceTransaction>(QUuid::createUuid(), amount, date, note, category, QStringLiteral("circle.fill"), QString(),
                                                QStringLiteral("auto"), adjustment, kind, std::move(accountID), std::move(currency), date);
}

// toAmount is what the receiving account gets, in its own currency. nullopt leaves it unset, as
// the cases do for a plain transfer within one currency.
std::shared_ptr<FinanceTransfer> transfer(const QString& from, const QString& to, double amount, std::optional<double> toAmount,
                                          const QString& note = QString())
{
    auto record = std::make_shared<FinanceTransfer>(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), Clock::now());
    record->setFromAccountID(from);
    record->setToAccountID(to);
    record->setAmount(amount);
    record->setToAmount(toAmount);
    record->setDate(Instants::fromSeconds(1710000000));
    record->setNote(note);
    return record;
}

const TransactionKind expense = TransactionKind::expense;
const TransactionKind income = TransactionKind::income;

const std::vector<ExportCase>& exportCases()
{
    // Built on the first call, so the list is ready both when the suite is instantiated from its
    // size and when a test looks up its case. The position in the list is the test parameter and
    // part of the store's name.
    static const std::vector<ExportCase> cases{
        {"several currencies, with and without an account",
         [](RecordContext& c) {
             c.insert(account("a-rub", "Карта", "RUB"));
             c.insert(account("a-usd", "Cash", "USD"));
             // A lower-case code: the exports must name the currency just as accountCurrency does,
             // or this balance lands under a different key.
             c.insert(account("a-eur", "Евро", "eur"));
             c.insert(operation(1500.5, income, "Зарплата", "a-rub"));
             c.insert(operation(250.25, expense, "Еда", "a-rub"));
             c.insert(operation(40, expense, "Еда", "a-usd"));
             // As doubles, 0.1 + 0.2 is slightly more than 0.3; the account must still come to
             // exactly 30 cents.
             c.insert(operation(0.1, income, "Проценты", "a-eur"));
             c.insert(operation(0.2, income, "Проценты", "a-eur"));
             // Operations without an account are expected under one shared journal account. Their
             // currency is settled by unassignedBalances with the currency context, also where the
             // operation states none.
             c.insert(operation(99.99, expense, "Такси", std::nullopt, "USD"));
             c.insert(operation(100, expense, "Такси", std::nullopt));
             c.insert(operation(7, income, "Возврат", std::nullopt, "usd"));
         },
         {{"a-rub", "Assets:Карта"}, {"a-usd", "Assets:Cash"}, {"a-eur", "Assets:Евро"}}},
        {"transfers within and across currencies",
         [](RecordContext& c) {
             c.insert(account("r", "Рубли", "RUB"));
             c.insert(account("u", "Доллары", "USD"));
             c.insert(account("r2", "Вклад", "RUB"));
             c.insert(operation(100000, income, "Зарплата", "r"));
             c.insert(transfer("r", "u", 9250.5, 100));
             c.insert(transfer("u", "r", 10, 905.75));
             c.insert(transfer("r", "r2", 5000, std::nullopt));
             // A received amount that differs within one currency, then a zero and a negative one.
             // What these do to the balances is decided by accountBalances, and both exports must
             // agree with it.
             c.insert(transfer("r", "r2", 1000, 990));
             c.insert(transfer("r", "u", 50, 0));
             c.insert(transfer("u", "r", 1, -3));
         },
         {{"r", "Assets:Рубли"}, {"u", "Assets:Доллары"}, {"r2", "Assets:Вклад"}}},
        {"names and notes users type",
         [](RecordContext& c) {
             c.insert(account("n1", "Карта Сбер", "RUB"));
             // A colon separates account levels in a journal. The name must come out with a
             // full-width colon (U+FF1A), or it would turn into an account with a child.
             c.insert(account("n2", "Сбер: основная", "RUB"));
             c.insert(account("n3", "Наличные; кошелёк #1", "RUB"));
             c.insert(account("n4", "\"Копилка\" (старая) [2024/13/45]", "RUB"));
             c.insert(account("n5", "1-я карта", "RUB"));
             // Two spaces or a tab end an account name in a journal, so each run of white space
             // must shrink to one space and the ends must be trimmed.
             c.insert(account("n6", "  два   пробела\tи\nперенос  ", "RUB"));
             c.insert(account("n7", "", "RUB"));
             // Two accounts with one name would merge in the journal, so each must carry its id in
             // brackets. The same goes for n8 below, whose name is the one used for operations
             // without an account.
             c.insert(account("dup-one", "Дубль", "RUB"));
             c.insert(account("dup-two", "Дубль", "RUB"));
             c.insert(account("n8", "Без счёта", "RUB"));
             const QStringList categories{"Кафе: обеды", "2 продукты", "A;B @ c = d", "Рестораны \"Москва\"", "", "  "};
             const QStringList accounts{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "dup-one", "dup-two", "n8"};
             // A journal comment can hold dates, as in date:2024-13-45 or [2024/13/45], and month
             // 13 would make the file unreadable. The journal must keep such text from being taken
             // as a date, while the CSV must give each note back unchanged.
             const QStringList notes{"строка 1\nстрока 2\r\nстрока 3", "оплата [2 шт] date:2024-13-45 [=x] чек [2024/13/45]", "a, \"b\"; c\\d",
                                     "\ttab", "", "эмодзи 🍕"};
             // Amounts run from 10 to 19, so no two accounts can be swapped unnoticed. Categories
             // and notes both have six entries and start again at i = 6; i = 0, 3, 6 and 9 are
             // income, the others expenses.
             for (int i = 0; i < accounts.size(); ++i)
                 c.insert(operation(10 + i, i % 3 ? expense : income, categories[i % categories.size()], accounts[i], std::nullopt,
                                    notes[i % notes.size()]));
             c.insert(operation(3, expense, "Еда", std::nullopt, std::nullopt, "без счёта"));
             c.insert(transfer("n2", "n3", 5, std::nullopt, "перевод\nс заметкой, \"в кавычках\""));
         },
         {{"n1", "Assets:Карта Сбер"},
          {"n2", "Assets:Сбер\uFF1A основная"},
          {"n3", "Assets:Наличные; кошелёк #1"},
          {"n4", "Assets:\"Копилка\" (старая) [2024/13/45]"},
          {"n5", "Assets:1-я карта"},
          {"n6", "Assets:два пробела и перенос"},
          {"n7", "Assets:Без названия"},
          {"dup-one", "Assets:Дубль (dup-one)"},
          {"dup-two", "Assets:Дубль (dup-two)"},
          {"n8", "Assets:Без счёта (n8)"}}},
        {"large amounts, corrections, a lost account, a deleted operation",
         [](RecordContext& c) {
             c.insert(account("big", "Миллиарды", "RUB"));
             c.insert(account("usd", "Доллары", "USD"));
             // At this size neighbouring doubles lie 1/64 apart, which is wider than a cent, so
             // the exports must round to cents exactly as the balances do.
             c.insert(operation(98765432109876.54, income, "Наследство", "big"));
             // Half a cent: it must be written with at most two decimals and rounded the same way
             // as in accountBalances.
             c.insert(operation(0.005, expense, "Округление", "big"));
             c.insert(operation(1234.56, income, "Корректировка", "big", std::nullopt, QString(), true));
             c.insert(operation(34.56, expense, "Корректировка", "usd", std::nullopt, QString(), true));
             // The expected balance counts this under the account's currency, USD, although the
             // operation says EUR.
             c.insert(operation(15, expense, "Еда", "usd", "EUR", "в евро на долларовом счёте"));
             // No account record has this id, yet the amount must still appear, under the name
             // given for a deleted account.
             c.insert(operation(42, expense, "Еда", "gone-account"));
             auto deleted = operation(777, expense, "Удалённая", "big", std::nullopt, "удалена");
             // A fixed id, so that the test can search both exports for it. Saving before the
             // removal makes sure that the operation was really stored once.
             deleted->setId(QUuid(QStringLiteral("{0d0d0d0d-0000-4000-8000-00000000dead}")));
             c.insert(deleted);
             c.save();
             c.remove(deleted);
         },
         {{"big", "Assets:Миллиарды"}, {"usd", "Assets:Доллары"}, {"gone-account", "Assets:Удалённый счёт"}}},
    };
    return cases;
}

class ReportExport : public ::testing::TestWithParam<size_t> {};

} // namespace report_export

using report_export::ReportExport;

TEST_P(ReportExport, JournalAndCsvAddUpToTheStoresBalancesPerAccountAndCurrency)
{
    using namespace report_export;
    const ExportCase& testCase = exportCases()[GetParam()];
    const QString name = QStringLiteral("export-%1").arg(GetParam());
    Balances expected;
    std::map<QString, std::shared_ptr<FinanceTransaction>> operations;
    size_t transferCount = 0;
    {
        auto store = RecordContainer::open(TalliskModelContainer::schema(), StoreConfiguration{name, false, true});
        RecordContext& context = store->mainContext();
        testCase.fill(context);
        context.save();

        const auto accounts = context.fetch(FetchDescriptor<FinanceAccount>{});
        const CurrencyContext currency = buildCurrencyContext({}, accounts, {}, QStringLiteral("RUB"), Clock::now());
        const auto transactions = context.fetch(FetchDescriptor<FinanceTransaction>{});
        const auto transfers = context.fetch(FetchDescriptor<FinanceTransfer>{});
        transferCount = transfers.size();
        for (const auto& [id, cents] : FinanceCalculations::accountBalances(transactions, transfers).asKeyValueRange()) {
            // Stops with a readable message; the at() on the next line would throw for a missing
            // id.
            ASSERT_TRUE(testCase.journalNames.contains(id)) << "no journal name given for " << id.toStdString();
            expected[testCase.journalNames.at(id)][currency.accountCurrency(id)] += cents;
        }
        for (const auto& [code, cents] : FinanceCalculations::unassignedBalances(transactions, currency))
            expected[QStringLiteral("Assets:Без счёта")][code] += cents;
        // Keyed by the form of the id that the CSV prints, so that its rows can be matched to
        // their operations.
        for (const auto& transaction : transactions)
            operations[transaction->wireID()] = transaction;
    }
    expected = withoutZeros(expected);
    const QString file = RecordContainer::filePathFor(name);

    // The two exports give their options in a different order, and both orders must work.
    const Outcome journal = report({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("ledger"), QStringLiteral("--store"), file});
    const Outcome csv = report({QStringLiteral("export"), QStringLiteral("--store"), file, QStringLiteral("--format"), QStringLiteral("csv")});

    ASSERT_EQ(journal.exitCode, 0) << journal.err.toStdString();
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    EXPECT_FALSE(journal.out.contains(QStringLiteral("0d0d0d0d-0000-4000-8000-00000000dead")));
    EXPECT_FALSE(csv.out.contains(QStringLiteral("0d0d0d0d-0000-4000-8000-00000000dead")));
    QTemporaryDir folder;
    const QString journalFile = folder.filePath(QStringLiteral("export.journal"));
    {
        // The scope closes the file, so the whole journal is on disk before ledger and hledger
        // read it.
        QFile out(journalFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(journal.out.toUtf8());
    }
    // Without this check a missing program would show up as a failed start followed by empty
    // balances.
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("ledger")).isEmpty()) << "ledger is missing: run scripts/bootstrap";
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("hledger")).isEmpty()) << "hledger is missing: run scripts/bootstrap";
    const Balances byLedger = ledgerBalances(journalFile);
    const Balances byHledger = hledgerBalances(journalFile);
    EXPECT_EQ(assetsOnly(byLedger), expected) << testCase.title << "\n" << journal.out.toStdString();
    EXPECT_EQ(assetsOnly(byHledger), expected) << testCase.title;
    // Compared whole, so the two programs must also agree on the accounts outside Assets.
    EXPECT_EQ(byLedger, byHledger) << testCase.title;
    // Every journal entry balances, so at cost the whole file sums to nothing in every currency.
    std::map<QString, std::int64_t> sums;
    // Take 9250.50 RUB sent and 100 USD received. As plain amounts they would leave -925050 and
    // 10000 cents in two currencies; at cost the priced side counts in the other currency and the
    // two cancel.
    for (const auto& [account, amounts] : ledgerBalances(journalFile, true))
        for (const auto& [code, cents] : amounts)
            sums[code] += cents;
    std::erase_if(sums, [](const auto& entry) { return entry.second == 0; });
    EXPECT_TRUE(sums.empty()) << testCase.title;

    const std::vector<QStringList> rows = readCsv(csv.out);
    ASSERT_FALSE(rows.empty());
    // The columns are read by number below, so their order is checked first.
    EXPECT_EQ(rows.front().join(u','),
              QStringLiteral("date,kind,account,accountId,category,amount,currency,note,id,toAccount,toAccountId,toAmount,toCurrency"));
    EXPECT_TRUE(csv.out.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(rows.size(), 1 + operations.size() + transferCount) << testCase.title;
    Balances csvBalances;
    for (size_t i = 1; i < rows.size(); ++i) {
        const QStringList& row = rows[i];
        ASSERT_EQ(row.size(), 13) << row.join(u'|').toStdString();
        // An empty id means "no account" for an operation. In a transfer it is not allowed: the
        // lookup throws and the test fails.
        const auto journalName = [&](const QString& id) {
            return id.isEmpty() && row[1] != QLatin1String("transfer") ? QStringLiteral("Assets:Без счёта") : testCase.journalNames.at(id.toLower());
        };
        // Amounts are added as they stand, so the CSV must carry the signs: an expense is
        // negative, and a transfer of 9250.50 RUB for 100 USD shows -9250.50 here and 100 in its
        // second amount.
        csvBalances[journalName(row[3])][row[6]] += centsOf(row[5]);
        if (row[1] == QLatin1String("transfer")) {
            csvBalances[journalName(row[10])][row[12]] += centsOf(row[11]);
            continue;
        }
        ASSERT_TRUE(operations.contains(row[8])) << row[8].toStdString();
        const FinanceTransaction& original = *operations.at(row[8]);
        EXPECT_EQ(row[7], original.note());
        EXPECT_EQ(row[4], original.categoryName());
        EXPECT_EQ(row[1], original.isBalanceAdjustment() ? QStringLiteral("adjustment") : TransactionKinds::rawValue(original.kind()));
        // The day is taken in the calendar's time zone; in another zone an operation near midnight
        // would get a different date.
        EXPECT_EQ(QDate::fromString(row[0], Qt::ISODate),
                  QDateTime::fromMSecsSinceEpoch(Instants::toMicros(original.date()) / 1000, Calendar::timeZone()).date());
    }
    EXPECT_EQ(withoutZeros(csvBalances), expected) << testCase.title;
}

// Tests are named by their index, because the titles hold spaces and commas, which test names may
// not.
INSTANTIATE_TEST_SUITE_P(Ledgers, ReportExport, ::testing::Range<size_t>(0, report_export::exportCases().size()),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(ReportTool, ExportNeedsAKnownFormat)
{
    // Code 2 here, not the 1 of a missing store, shows that the arguments are judged before the
    // file is looked for.
    const Outcome noFormat = report({QStringLiteral("export"), QStringLiteral("--store"), QStringLiteral("x.store")});
    const Outcome unknown = report({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("xlsx"), QStringLiteral("--store"), QStringLiteral("x.store")});
    const Outcome formatWithoutExport = report({QStringLiteral("--format"), QStringLiteral("csv"), QStringLiteral("--store"), QStringLiteral("x.store")});

    for (const Outcome& outcome : {noFormat, unknown, formatWithoutExport}) {
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_TRUE(outcome.err.startsWith(QStringLiteral("Использование:")));
    }
}
