// tallisk-report --store FILE [--json] [--currency CODE]
// tallisk-report export --format ledger|csv --store FILE [--currency CODE]
// tallisk-report --help | --version
//
// Prints what the home and accounts screens show of a ledger store file: the total balance in the
// base currency, each account's balance in its own currency, the balances without an account per
// currency, and this month's income and expense. Reads only the columns those figures need, all in
// one read transaction, so a report taken while the app saves shows the store as it was at one
// moment; the file is opened for reading and never written. `export` writes every operation and
// transfer instead, as a double-entry journal or as CSV (LedgerExport).

#include "Models/ExchangeRate.h"
#include "Models/FinanceAccount.h"
#include "Models/FinanceTransaction.h"
#include "Models/FinanceTransfer.h"
#include "Models/SyncRecord.h"
#include "Platform/AppVersion.h"
#include "Platform/Calendar.h"
#include "Platform/CurrencyCodes.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Sqlite.h"
#include "Platform/Translations.h"
#include "Shared/TalliskModelContainer.h"
#include "Utilities/BuildCurrencyContext.h"
#include "Utilities/CurrencyFormatting.h"
#include "Utilities/FinanceCalculations.h"
#include "Utilities/TextCase.h"
#include "Utilities/TransactionValues.h"
#include "Utilities/TransferValues.h"
#include "tools/LedgerExport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

namespace {

// Turns the command line into one of two outputs on stdout, a summary of figures or a full export.
// main sets up the language, has parse build an Options value, answers help and version itself,
// and hands the rest to report. There the accounts and the currency context are loaded first,
// since both outputs are built on them; then the export streams its rows, or the summary feeds
// each row to several running sums and prints them as text or JSON. The exit status is 0 on
// success, 2 for a bad command line or currency code, and 1 when the store cannot be used or the
// export cannot be written.
struct Options {
    QString store;
    // Only a fallback: a base currency set in the store wins, so figures must be labelled with the
    // converter's base and not with this value.
    QString currency = QStringLiteral("RUB");
    // Doubles as the mode switch: report exports when it holds a value and prints the summary when
    // it is empty.
    std::optional<LedgerExport::Format> exportFormat;
    bool json = false;
    bool help = false;
    bool version = false;
};

// The macro only marks the text for translation. The lookup happens in main, under the same
// "Report" context, once the language has been chosen.
constexpr const char* usage = QT_TRANSLATE_NOOP(
    "Report",
    "Использование: tallisk-report --store ФАЙЛ [--json] [--currency КОД]\n"
    "       tallisk-report export --format ledger|csv --store ФАЙЛ [--currency КОД]\n"
    "       tallisk-report --help | --version\n"
    "\n"
    "Показывает то же, что главный экран и экран счетов, по файлу хранилища: общий баланс\n"
    "в базовой валюте, баланс каждого счёта, суммы без счёта и доходы и расходы этого месяца.\n"
    "Файл открывается только для чтения.\n"
    "\n"
    "export выводит все операции и переводы: ledger — журнал двойной записи, который читают\n"
    "ledger и hledger (счета Assets:<счёт>, Income:<категория>, Expenses:<категория>,\n"
    "Equity:Корректировка баланса); csv — таблица RFC 4180, строка на операцию или перевод,\n"
    "amount — изменение баланса счёта (расход со знаком минус), у перевода toAmount — сколько\n"
    "пришло на toAccount. Суммы по счетам и валютам дают балансы экрана счетов.\n"
    "\n"
    "  --store ФАЙЛ     файл хранилища (.store)\n"
    "  --json           вывод в JSON\n"
    "  --format ФОРМАТ  формат выгрузки: ledger или csv\n"
    "  --currency КОД   базовая валюта, если в хранилище она не задана (по умолчанию RUB)\n"
    "  --help           эта справка\n"
    "  --version        версия\n");

// Returns nothing for a command line that cannot be run, and main then prints the usage. An option
// given twice keeps its last value. An option that lacks its value falls through to the final
// branch and is refused like an unknown word.
std::optional<Options> parse(const QStringList& arguments)
{
    Options options;
    // value(1) gives an empty string when there are no arguments, so no length check is needed.
    // The word counts only in first place: in "export --format csv --store a.store" the loop
    // starts at index 2, while "export" anywhere later is refused as unknown, unless it is an
    // option's value.
    const bool exporting = arguments.value(1) == QLatin1String("export");
    for (qsizetype i = exporting ? 2 : 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            options.help = true;
            // Returning here skips the checks after the loop, so --help and --version work without
            // --store. Arguments before them have still been checked.
            return options;
        } else if (argument == QLatin1String("--version")) {
            options.version = true;
            return options;
        } else if (argument == QLatin1String("--format") && exporting && i + 1 < arguments.size()) {
            const QString format = arguments[++i];
            if (format == QLatin1String("ledger"))
                options.exportFormat = LedgerExport::Format::ledger;
            else if (format == QLatin1String("csv"))
                options.exportFormat = LedgerExport::Format::csv;
            else
                return std::nullopt;
        } else if (argument == QLatin1String("--json") && !exporting) {
            options.json = true;
        } else if (argument == QLatin1String("--store") && i + 1 < arguments.size()) {
            options.store = arguments[++i];
        } else if (argument == QLatin1String("--currency") && i + 1 < arguments.size()) {
            options.currency = arguments[++i];
        } else {
            return std::nullopt;
        }
    }
    // The second test catches an export without --format. The opposite case cannot reach it,
    // because --format is accepted only after "export".
    if (options.store.isEmpty() || exporting != options.exportFormat.has_value())
        return std::nullopt;
    return options;
}

void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

// Sums stay whole cents until this point and become a fraction only for display: 123456 gives
// 1234.56. A double holds whole cents exactly up to 2^53.
QString amountText(std::int64_t cents, const QString& code) { return formattedCurrency(static_cast<double>(cents) / 100.0, code); }

// Errors go to stderr, so stdout carries nothing but the report when it is redirected or parsed.
void fail(const QString& text) { std::fputs(("tallisk-report: " + text + u'\n').toUtf8().constData(), stderr); }

int report(const Options& options)
{
    if (!CurrencyCodes::isKnown(options.currency)) {
        fail(QCoreApplication::translate("Report", "неизвестный код валюты «%1»; нужен код ISO 4217 из трёх букв, например RUB").arg(options.currency));
        return 2;
    }
    // isFile is also false for a directory, which therefore gets the same message as a missing
    // path.
    if (!QFileInfo(options.store).isFile()) {
        fail(QCoreApplication::translate("Report", "нет файла хранилища %1").arg(options.store));
        return 1;
    }
    std::unique_ptr<SqliteDatabase> database = SqliteDatabase::open(options.store, false);
    // SQLite keeps this number in the database header, and it is 0 unless an application sets it.
    // Checking it first turns away other SQLite databases before any table is read.
    if (database->prepare("PRAGMA application_id").scalar() != 0x54615761) {
        fail(QCoreApplication::translate("Report", "%1 — не хранилище TalliskWatch").arg(options.store));
        return 1;
    }
    // One read transaction over every read: the app may save between two of them, and a total of
    // the operations before a save and the transfers after it was never the store's.
    database->exec("BEGIN");
    // Holds a reference to the database, so it must stay declared after it: locals are destroyed
    // in reverse order, and the context goes first.
    RecordContext context(*database, TalliskModelContainer::schema());

    FetchDescriptor<SyncRecord> settings;
    settings.predicate.push_back(Condition::equal("entityName", QStringLiteral("setting")));
    settings.predicate.push_back(Condition::equal("recordID", QStringLiteral("baseCurrency")));
    // Read once and used for both the currency context and the month below, so a run that crosses
    // midnight at the end of a month cannot mix two moments.
    const Instant now = Clock::now();
    // Both the text and the JSON list the accounts in this order, with the name settling equal
    // sort positions.
    const auto accounts = context.fetch(FetchDescriptor<FinanceAccount>{{}, {SortKey{"sortOrder", true}, SortKey{"name", true}}});
    const CurrencyContext currency =
        buildCurrencyContext(context.fetch(settings), accounts, context.fetch(FetchDescriptor<ExchangeRate>{}), options.currency, now);
    const QString& base = currency.converter().base();

    if (options.exportFormat) {
        const LedgerExport journal(accounts, context.fetch(FetchDescriptor<FinanceTransaction>{}),
                                   context.fetch(FetchDescriptor<FinanceTransfer>{}), currency);
        // Pieces are written by length, as raw bytes. The result of fwrite is not needed here,
        // because the stream's error flag stays set until the check after the loop of pieces.
        journal.write(*options.exportFormat, [](const QByteArray& piece) { std::fwrite(piece.constData(), 1, size_t(piece.size()), stdout); });
        // Buffered bytes may fail only when they are flushed, for instance on a full disk, so the
        // flush comes before success is reported. ferror adds any failure of an earlier piece.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            fail(QCoreApplication::translate("Report", "не удалось записать выгрузку"));
            return 1;
        }
        return 0;
    }

    // Every figure is a running sum: the operations are summed as they are read, one pass, none kept,
    // so a report of a long history takes no more memory than one of a short one.
    const std::optional<DateInterval> month = Calendar::monthInterval(now);
    FinanceCalculations::TotalBalanceFold totalFold(currency);
    // Without a month the fold gets an empty interval just so that it can be built. It is then
    // never fed, its result is not read, and both outputs leave the month out.
    FinanceCalculations::SummaryFold summaryFold(month.value_or(DateInterval{}), currency);
    FinanceCalculations::UnassignedBalancesFold unassignedFold(currency);
    FinanceCalculations::AccountBalancesFold balancesFold;
    const std::size_t operationCount =
        LiveRows<TransactionValues>::forEachOnce(context, TransactionValues::balanceReading(), [&](const TransactionValues& entry) {
            totalFold.add(entry);
            if (month)
                summaryFold.add(entry);
            unassignedFold.add(entry);
            balancesFold.add(entry);
        });
    // Transfers reach only the total and the account balances. Moving money between accounts is
    // neither income nor expense, so the month's summary must not see them.
    LiveRows<TransferValues>::forEachOnce(context, TransferValues::reading(), [&](const TransferValues& transfer) {
        totalFold.addTransfer(transfer);
        balancesFold.addTransfer(transfer);
    });
    const MoneyTotal& total = totalFold.result();
    const FinancePeriodSummary summary = month ? summaryFold.result() : FinancePeriodSummary{};
    const auto& unassigned = unassignedFold.result();
    const QHash<QString, std::int64_t> balances = balancesFold.result();
    // Ids are lower-cased for the lookup, so "AB-1" and "ab-1" find the same balance. An account
    // with no entry in the hash gets 0, the default of value().
    const auto balanceOf = [&](const QString& id) { return balances.value(TextCase::lower(id)); };
    // The total and the month can each lack rates. The set merges them, so a currency missing from
    // both is named once, and the codes come out sorted.
    std::set<QString> missing = total.missing;
    missing.insert(summary.missing.begin(), summary.missing.end());
    // All reading is done by now. Ending the transaction before printing keeps a slow or blocked
    // stdout from holding the store's snapshot open.
    database->exec("COMMIT");

    if (options.json) {
        QJsonArray accountRows;
        for (const auto& account : accounts) {
            const std::int64_t cents = balanceOf(account->syncID());
            const QString code = currency.accountCurrency(account->syncID());
            // The cast to qint64 matters: where std::int64_t is long, QJsonValue has no exact
            // constructor for it and the call would be ambiguous.
            accountRows.append(QJsonObject{{QStringLiteral("id"), account->syncID()}, {QStringLiteral("name"), account->name()},
                                           {QStringLiteral("currency"), code}, {QStringLiteral("cents"), qint64(cents)},
                                           {QStringLiteral("text"), amountText(cents, code)},
                                           {QStringLiteral("archived"), account->isArchived()}});
        }
        QJsonArray unassignedRows;
        // Each currency keeps its own sum here, with no conversion to the base.
        for (const auto& [code, cents] : unassigned)
            unassignedRows.append(QJsonObject{{QStringLiteral("currency"), code}, {QStringLiteral("cents"), qint64(cents)},
                                              {QStringLiteral("text"), amountText(cents, code)}});
        QJsonArray missingCodes;
        for (const QString& code : missing)
            missingCodes.append(code);
        // The two arrays of currencies are present even when empty, whereas "month" is added only
        // when there is one. QJsonObject sorts its keys, so the order of insertion does not show
        // in the output.
        QJsonObject document{{QStringLiteral("baseCurrency"), base},
                             {QStringLiteral("operations"), qint64(operationCount)},
                             {QStringLiteral("total"), QJsonObject{{QStringLiteral("cents"), qint64(total.cents)},
                                                                   {QStringLiteral("text"), amountText(total.cents, base)}}},
                             {QStringLiteral("accounts"), accountRows},
                             {QStringLiteral("withoutAccount"), unassignedRows},
                             {QStringLiteral("missingRates"), missingCodes}};
        // Unlike the other figures, income and expense are amounts in the base currency and not
        // cents: 1500.5 here would be 150050 in a "cents" field.
        if (month)
            document.insert(QStringLiteral("month"),
                            QJsonObject{{QStringLiteral("income"), summary.income}, {QStringLiteral("expense"), summary.expense},
                                        {QStringLiteral("incomeText"), formattedCurrency(summary.income, base)},
                                        {QStringLiteral("expenseText"), formattedCurrency(summary.expense, base)}});
        print(QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Indented)));
        return 0;
    }

    print(QCoreApplication::translate("Report", "Общий баланс: %1\n").arg(amountText(total.cents, base)));
    if (!accounts.empty()) {
        print(QCoreApplication::translate("Report", "Счета:\n"));
        for (const auto& account : accounts) {
            const std::int64_t cents = balanceOf(account->syncID());
            // All three strings go into one arg call, which substitutes in a single pass. With
            // chained calls, an account name containing "%2" would be taken for a placeholder.
            print(QStringLiteral("  %1%2: %3\n")
                      .arg(account->name(), account->isArchived() ? QCoreApplication::translate("Report", " (в архиве)") : QString(),
                           amountText(cents, currency.accountCurrency(account->syncID()))));
        }
    }
    if (!unassigned.empty()) {
        print(QCoreApplication::translate("Report", "Без счёта:\n"));
        for (const auto& [code, cents] : unassigned)
            print(QStringLiteral("  %1: %2\n").arg(code, amountText(cents, code)));
    }
    if (month)
        print(QCoreApplication::translate("Report", "Этот месяц: доходы %1, расходы %2\n")
                  .arg(formattedCurrency(summary.income, base), formattedCurrency(summary.expense, base)));
    // The warning is optional, so the line appears only when the currency context has something to
    // say about the merged codes.
    if (auto warning = currency.missingRateWarning(missing))
        print(QCoreApplication::translate("Report", "Не учтено: %1\n").arg(*warning));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before arguments() is called and before a translation is looked up.
    QCoreApplication application(argc, argv);
    // Comes before parsing so that the usage text and every error are already in the user's
    // language. A string without a translation is printed as it stands in the source.
    Translations::use(DeviceLocale::language());
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fputs(QCoreApplication::translate("Report", usage).toUtf8().constData(), stderr);
        return 2;
    }
    if (options->help) {
        // Requested help goes to stdout with status 0, so it can be piped; the same text after a
        // bad command line goes to stderr.
        std::fputs(QCoreApplication::translate("Report", usage).toUtf8().constData(), stdout);
        return 0;
    }
    if (options->version) {
        print(QStringLiteral("tallisk-report %1\n").arg(AppVersion::text()));
        return 0;
    }
    // A standard exception thrown while reading or printing ends as one line on stderr and status
    // 1. By then unwinding has destroyed the context and the database, which closes a transaction
    // still open.
    try {
        return report(*options);
    } catch (const std::exception& error) {
        fail(QString::fromUtf8(error.what()));
        return 1;
    }
}
