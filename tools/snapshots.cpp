// Renders every screen of the app to PNG files, offscreen, from a fixed demo ledger: in light and
// dark, on the rectangular watch and on a round one.
//
//   tallisk-snapshots [OUTPUT_DIR]          (default build/snapshots); SNAPSHOTS_LANG=en renders
//                                           the screens in English (amounts and dates in en_US)
//   tallisk-snapshots --fill-store COUNT    fills the personal store under XDG_DATA_HOME with a
//                                           COUNT-operation demo ledger and exits (start-up benchmark)

#include "App/Accounts/LedgersModel.h"
#include "App/Analytics/AnalyticsModel.h"
#include "App/Budgets/BudgetEditorModel.h"
#include "App/Categories/CategoriesModel.h"
#include "App/Categories/CategoryEditorModel.h"
#include "App/Operations/AddTransactionModel.h"
#include "App/Operations/TransactionListModel.h"
#include "App/Runtime/AppSetup.h"
#include "App/Runtime/TalliskWatchApp.h"
#include "App/ScreenKit/CurrencyContextProvider.h"
#include "App/Settings/BalanceAdjustmentModel.h"
#include "App/Settings/ServerAccountModel.h"
#include "Models/CustomCategory.h"
#include "Models/ExchangeRate.h"
#include "Models/FinanceCategory.h"
#include "Models/FinanceTransaction.h"
#include "Platform/Calendar.h"
#include "Platform/DataDirectory.h"
#include "Platform/DeviceLocale.h"
#include "Platform/Http/HttpClient.h"
#include "Platform/KeychainInMemory.h"
#include "Platform/Preferences.h"
#include "Platform/Sqlite.h"
#include "Platform/Translations.h"
#include "Shared/AppTheme.h"
#include "Shared/LedgerSelection.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "Shared/TalliskModelContainer.h"
#include "tools/DemoLedger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimeZone>

#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <functional>
#include <cstdlib>

TALLISK_IMPORT_QML_MODULES

namespace {

struct ScreenShape {
    const char* name;
    int width;
    int height;
    bool round;
};

constexpr ScreenShape kShapes[] = {{"rect", 198, 242, false}, {"round", 198, 198, true}};

struct Shot {
    QString name;
    // "push", "sheet", "sheet-form" (a new operation's form, its keypad put away) or "scroll", and
    // the screen's file.
    QString how;
    QString screen;
    QVariantMap properties;
    // Then a tap on the row of this name, which opens its page.
    QString then = {};
    // Brings the shown screen into the state to draw, once it is there.
    std::function<void(QQuickWindow&)> prepare = {};
    // Undoes what `prepare` changed in the store, once the shot is taken.
    std::function<void()> finish = {};
};

void settle(QQuickWindow& window)
{
    // Transitions and the queued first refresh of the screen models.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    window.requestUpdate();
    QCoreApplication::processEvents();
}

QObject* findByName(QObject& root, const QString& name) { return root.findChild<QObject*>(name); }

// The shown item of that name, the topmost one when several exist.
QQuickItem* visibleItem(QQuickWindow& window, const QString& name)
{
    QQuickItem* found = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == name)
            found = item;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(window.contentItem());
    return found;
}

// The scrolling area of the page on top.
QQuickItem* topFlickable(QQuickWindow& window)
{
    std::function<QQuickItem*(QQuickItem*)> lastPage = [&](QQuickItem* item) -> QQuickItem* {
        QQuickItem* found = item->isVisible() && item->objectName() == QLatin1String("pageFlickable") ? item : nullptr;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* inner = lastPage(child))
                found = inner;
        return found;
    };
    return lastPage(window.contentItem());
}

// Scrolls the page on top to its end (1) or back to its start (0).
void scrollToEnd(QQuickWindow& window, qreal fraction)
{
    if (QQuickItem* flickable = topFlickable(window)) {
        const qreal most = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
        flickable->setProperty("contentY", most * fraction);
    }
}

// Scrolls the page on top so that the shown item of that name stands in the middle of the screen.
void scrollToMiddle(QQuickWindow& window, const QString& name)
{
    QQuickItem* flickable = topFlickable(window);
    QQuickItem* item = visibleItem(window, name);
    auto* content = flickable ? flickable->property("contentItem").value<QQuickItem*>() : nullptr;
    if (!item || !content)
        return;
    const qreal middle = item->mapToItem(content, QPointF(0, item->height() / 2)).y();
    const qreal most = std::max<qreal>(0, flickable->property("contentHeight").toReal() - flickable->height());
    flickable->setProperty("contentY", std::clamp(middle - flickable->height() / 2, 0.0, most));
}

// The screen model of the visible page of that name: the topmost when pages of that name are stacked.
template <class Model>
Model* shownModel(QQuickWindow& window, const QString& page)
{
    Model* found = nullptr;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (!item->isVisible())
            return;
        if (item->objectName() == page)
            // The page's content column holds its model.
            if (auto* model = item->findChild<Model*>())
                found = model;
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(window.contentItem());
    return found;
}

// Runs `act` while the preferences refuse any value longer than a few bytes: a deletion journal that
// cannot be written, as on a full disk.
void withJournalFull(const std::function<void()>& act)
{
    sqlite3* db = Preferences::standard().database().handle();
    const int previous = sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 20);
    act();
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, previous);
}

int fillStore(int count)
{
    auto container = TalliskModelContainer::make(QString());
    DemoLedger::fill(container->mainContext(), count, Clock::now());
    container->mainContext().save();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();

    if (arguments.size() == 2 && arguments[0] == QLatin1String("--fill-store")) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
        QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));
        return fillStore(arguments[1].toInt());
    }

    const QString output = QDir().absoluteFilePath(arguments.value(0, QStringLiteral("build/snapshots")));
    // Nothing of the user's own ledger, preferences or keychain is touched.
    QTemporaryDir sandbox;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(variable, (sandbox.path() + u'/' + QString::fromLatin1(variable)).toLocal8Bit());

    AppSetup::prepareProcess();
    QGuiApplication application(argc, argv);
    QGuiApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QGuiApplication::setApplicationName(QStringLiteral("TalliskWatch"));
    QDir().mkpath(output);

    const QTimeZone zone("Europe/Moscow");
    const QString language = qEnvironmentVariable("SNAPSHOTS_LANG", QStringLiteral("ru"));
    if (!Translations::use(language)) {
        std::fprintf(stderr, "tallisk-snapshots: no catalogue for SNAPSHOTS_LANG=%s (ru, %s)\n", qPrintable(language),
                     qPrintable(DeviceLocale::languages().join(QStringLiteral(", "))));
        return 2;
    }
    DeviceLocale::setForTesting(language == u"ru" ? QStringLiteral("ru_RU") : QLocale(language).name());
    Calendar::setTimeZoneForTesting(zone);
    Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), zone).toMSecsSinceEpoch()));

    // Signed in to a server that is never reached: no request leaves the process, so the home
    // screen's sync fails at once, and the routine lines about it are left out of the output.
    HttpClient::setOfflineForTesting(true);
    QLoggingCategory::setFilterRules(QStringLiteral("tallisk.*.info=false"));
    Preferences& preferences = Preferences::standard();
    preferences.setString(ServerAccountStore::serverKey, QStringLiteral("http://127.0.0.1:9"));
    preferences.setBytes(ServerAccountStore::capabilitiesKey, ServerCoding::encode(ServerCapabilities{2, true}));
    auto keychain = std::make_shared<KeychainInMemory>();
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                  ServerCoding::encode(ServerSession{QStringLiteral("demo"), QStringLiteral("demo"),
                                                     Clock::now() + std::chrono::hours(24 * 365),
                                                     ServerUser{QStringLiteral("demo"), QStringLiteral("demo@example.com")}}));
    ServerAccountStore account(preferences, keychain);

    TalliskWatchApp app(preferences, account);
    DemoLedger::fill(app.store()->context(), 300, Clock::now());
    app.store()->context().save();

    // The home screen as a user who synced a moment ago sees it; the demo server is not there, so
    // its own run ends first and its failure is then replaced.
    const auto justSynced = [&account, &preferences](QQuickWindow& window) {
        while (account.isBusy())
            settle(window);
        preferences.setInstant(account.pushKey(), Clock::now());
        account.setLastSyncAt(Clock::now() - std::chrono::minutes(2));
        account.setLastSyncError(std::nullopt);
    };
    const auto forgetSync = [&account, &preferences] {
        preferences.remove(account.pushKey());
        account.setLastSyncAt(std::nullopt);
    };
    // The README's picture: the home screen as most days look, every currency with its rate (the demo
    // ledger leaves the euro without one, to show the warning on the other shots).
    std::shared_ptr<ExchangeRate> euroRate;
    const auto withEuroRate = [&](QQuickWindow& window) {
        euroRate = std::make_shared<ExchangeRate>(QStringLiteral("r0000000-0000-4000-8000-0000000000e0"), Clock::now());
        euroRate->setFrom(QStringLiteral("EUR"));
        euroRate->setTo(QStringLiteral("RUB"));
        euroRate->setRate(QStringLiteral("100"));
        euroRate->setDate(Clock::now() - std::chrono::hours(24));
        app.store()->context().insert(euroRate);
        app.store()->context().save();
        justSynced(window);
    };
    const auto withoutEuroRate = [&] {
        app.store()->context().remove(euroRate);
        app.store()->context().save();
        forgetSync();
    };
    std::vector<Shot> shots{{QStringLiteral("home"), QString(), QString(), {}, {}, justSynced, forgetSync},
                            {QStringLiteral("home-overview"), QString(), QString(), {}, {}, withEuroRate, withoutEuroRate},
                            {QStringLiteral("home-end"), QStringLiteral("scroll"), QString(), {}, {}, justSynced, forgetSync}};
    for (const char* screen : {"WatchAccountsView", "WatchAnalyticsView", "WatchTransactionsView", "WatchBudgetsView",
                               "WatchCategoriesView", "WatchBalanceAdjustmentView", "WatchSettingsView"})
        shots.push_back({QString::fromLatin1(screen).mid(5).chopped(4).toLower(), QStringLiteral("push"),
                         QString::fromLatin1(screen), {}});
    shots.push_back({QStringLiteral("balanceadjustment-difference"), QStringLiteral("push"), QStringLiteral("WatchBalanceAdjustmentView"),
                     {}, {}, [](QQuickWindow& window) {
                         auto* adjustment = shownModel<BalanceAdjustmentModel>(window, QStringLiteral("WatchBalanceAdjustmentView"));
                         if (adjustment) {
                             adjustment->setDesired(adjustment->current() + 12345.6);
                             adjustment->setNote(QStringLiteral("Наличные в кошельке"));
                         }
                     }});
    shots.push_back({QStringLiteral("accounts-end"), QStringLiteral("push"), QStringLiteral("WatchAccountsView"), {}, {},
                     [](QQuickWindow& window) { scrollToEnd(window, 1); }});
    // The list as a server on this machine would give it; the demo server is not there.
    const auto showLedgers = [&account](const QString& code, const std::optional<QString>& message) {
        return [&account, code, message](QQuickWindow& window) {
            // The screen's own load of the list (which cannot reach the demo server) ends first.
            do
                settle(window);
            while (account.isBusy());
            if (auto* ledgers = shownModel<LedgersModel>(window, QStringLiteral("WatchLedgersView"))) {
                ledgers->setLedgers({ServerLedger{QStringLiteral("L1"), QStringLiteral("Семья"), QStringLiteral("owner")},
                                     ServerLedger{QStringLiteral("L2"), QStringLiteral("Поездка на Байкал"), QStringLiteral("member")}});
                ledgers->setCode(code);
            }
            account.setMessage(message);
        };
    };
    shots.push_back({QStringLiteral("ledgers"), QStringLiteral("push"), QStringLiteral("WatchLedgersView"), {}, {},
                     showLedgers(QString(), std::nullopt)});
    shots.push_back({QStringLiteral("ledgers-message"), QStringLiteral("push"), QStringLiteral("WatchLedgersView"), {}, {},
                     [showLedgers](QQuickWindow& window) {
                         showLedgers(QStringLiteral("K7-QP"), QCoreApplication::translate("ServerRequests", "Код приглашения неверный или устарел."))(window);
                         // The message lengthens the page: scrolled once it is laid out.
                         settle(window);
                         scrollToEnd(window, 1);
                     }});
    shots.push_back({QStringLiteral("transactions-search"), QStringLiteral("push"), QStringLiteral("WatchTransactionsView"), {}, {},
                     [](QQuickWindow& window) {
                         if (auto* list = shownModel<TransactionListModel>(window, QStringLiteral("WatchTransactionsView"))) {
                             list->setKindFilter(QStringLiteral("expense"));
                             list->setSearchText(QStringLiteral("про"));
                         }
                     }});
    for (const char* period : {"threeMonths", "year"})
        shots.push_back({QStringLiteral("analytics-") + QString::fromLatin1(period).toLower(), QStringLiteral("push"),
                         QStringLiteral("WatchAnalyticsView"), {}, {}, [period](QQuickWindow& window) {
                             if (auto* analytics = shownModel<AnalyticsModel>(window, QStringLiteral("WatchAnalyticsView")))
                                 analytics->setPeriod(QString::fromLatin1(period));
                         }});
    shots.push_back({QStringLiteral("analytics-end"), QStringLiteral("push"), QStringLiteral("WatchAnalyticsView"), {}, {},
                     [](QQuickWindow& window) {
                         if (auto* analytics = shownModel<AnalyticsModel>(window, QStringLiteral("WatchAnalyticsView")))
                             analytics->setPeriod(QStringLiteral("year"));
                         scrollToEnd(window, 1);
                     }});
    shots.push_back({QStringLiteral("add-new"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"), {}});
    // Budgets from the first of these shots to the end of the last: the editor reads them as it opens.
    shots.push_back({QStringLiteral("budgets-set"), QStringLiteral("push"), QStringLiteral("WatchBudgetsView"), {}, {},
                     [&](QQuickWindow&) { DemoLedger::addBudgets(app.store()->context(), Clock::now()); }});
    shots.push_back({QStringLiteral("budgets-set-end"), QStringLiteral("push"), QStringLiteral("WatchBudgetsView"), {}, {},
                     [](QQuickWindow& window) { scrollToEnd(window, 1); }});
    shots.push_back({QStringLiteral("budget-editor"), QStringLiteral("sheet"), QStringLiteral("WatchBudgetEditor"), {}});
    shots.push_back({QStringLiteral("budget-editor-end"), QStringLiteral("sheet"), QStringLiteral("WatchBudgetEditor"), {}, {},
                     [](QQuickWindow& window) { scrollToEnd(window, 1); }});
    shots.push_back({QStringLiteral("budget-editor-keypad"), QStringLiteral("sheet"), QStringLiteral("WatchBudgetEditor"), {},
                     QStringLiteral("limitRow0"), {}, [&] { DemoLedger::removeBudgets(app.store()->context()); }});
    shots.push_back({QStringLiteral("add-form"), QStringLiteral("sheet-form"), QStringLiteral("WatchAddTransactionView"), {}});
    // A new expense against the demo's limit of its category, within it and beyond it, and the
    // home screen's count of the categories spent beyond their limits.
    const auto typedExpense = [&](const QString& category, double amount) {
        return [&app, category, amount](QQuickWindow& window) {
            DemoLedger::addBudgets(app.store()->context(), Clock::now());
            // The keypad a new operation opens with, put away.
            if (QObject* sheet = findByName(window, QStringLiteral("sheetStack")))
                QMetaObject::invokeMethod(sheet, "pop");
            settle(window);
            if (auto* form = shownModel<AddTransactionModel>(window, QStringLiteral("WatchAddTransactionView"))) {
                form->setCategoryName(category);
                form->setAmount(amount);
            }
            settle(window);
            scrollToMiddle(window, QStringLiteral("budgetEffect"));
        };
    };
    const auto withoutBudgets = [&app] { DemoLedger::removeBudgets(app.store()->context()); };
    shots.push_back({QStringLiteral("add-budget-within"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"), {}, {},
                     typedExpense(FinanceCategory::expenseCategories()[1].name, 250), withoutBudgets});
    shots.push_back({QStringLiteral("add-budget-over"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"), {}, {},
                     typedExpense(FinanceCategory::expenseCategories()[0].name, 4800), withoutBudgets});
    shots.push_back({QStringLiteral("home-overspent"), QString(), QString(), {}, {},
                     [&app](QQuickWindow& window) {
                         DemoLedger::addBudgets(app.store()->context(), Clock::now());
                         settle(window);
                         scrollToMiddle(window, QStringLiteral("entryBudgets"));
                     },
                     withoutBudgets});
    shots.push_back({QStringLiteral("add-categories"), QStringLiteral("sheet-form"), QStringLiteral("WatchAddTransactionView"), {},
                     QStringLiteral("categoryRow")});
    shots.push_back({QStringLiteral("add-date"), QStringLiteral("sheet-form"), QStringLiteral("WatchAddTransactionView"), {},
                     QStringLiteral("dateRow")});
    shots.push_back({QStringLiteral("add-edit"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"),
                     {{QStringLiteral("transactionID"), DemoLedger::expenseID()}}});
    shots.push_back({QStringLiteral("add-edit-adjustment"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"),
                     {{QStringLiteral("transactionID"), DemoLedger::adjustmentID()}}});
    const QString coffeeID = QStringLiteral("c0ffee00-0000-4000-8000-000000000001");
    // The emoji form is drawn scrolled to its end, where the emoji, colour and save rows are.
    const auto categoryEditor = [](const QString& name, bool usesEmoji) {
        return [name, usesEmoji](QQuickWindow& window) {
            QQuickItem* page = visibleItem(window, QStringLiteral("WatchCategoryEditor"));
            if (auto* editor = page ? page->findChild<CategoryEditorModel*>() : nullptr) {
                editor->setName(name);
                editor->setUsesEmoji(usesEmoji);
                if (!usesEmoji)
                    editor->setColorName(QStringLiteral("teal"));
            }
            if (usesEmoji) {
                settle(window);
                scrollToEnd(window, 1);
            }
        };
    };
    shots.push_back({QStringLiteral("category-new"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"), {}, {},
                     categoryEditor(QStringLiteral("Спорт"), false)});
    shots.push_back({QStringLiteral("category-new-emoji"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"), {}, {},
                     categoryEditor(QStringLiteral("Путешествия"), true)});
    shots.push_back({QStringLiteral("category-taken"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"), {}, {},
                     categoryEditor(QStringLiteral("продукты"), false)});
    shots.push_back({QStringLiteral("category-edit"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"),
                     {{QStringLiteral("categoryID"), coffeeID}}});
    shots.push_back({QStringLiteral("category-emojis"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"),
                     {{QStringLiteral("categoryID"), coffeeID}}, QStringLiteral("emojiRow")});
    shots.push_back({QStringLiteral("category-icons"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"), {},
                     QStringLiteral("iconRow")});
    shots.push_back({QStringLiteral("category-colors"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"), {},
                     QStringLiteral("colorRow")});

    // Every line that says something went wrong.
    shots.push_back({QStringLiteral("categories-not-deleted"), QStringLiteral("push"), QStringLiteral("WatchCategoriesView"), {}, {},
                     [](QQuickWindow& window) {
                         if (auto* list = shownModel<CategoriesModel>(window, QStringLiteral("WatchCategoriesView")))
                             withJournalFull([list] { list->deleteCategory(list->categoryModel()->choices().front().key); });
                     }});
    shots.push_back({QStringLiteral("transactions-not-deleted"), QStringLiteral("push"), QStringLiteral("WatchTransactionsView"), {}, {},
                     [](QQuickWindow& window) {
                         if (auto* list = shownModel<TransactionListModel>(window, QStringLiteral("WatchTransactionsView")))
                             withJournalFull([list] { list->remove(0); });
                         // The row that stayed, at the top of the list.
                         settle(window);
                         if (QQuickItem* view = visibleItem(window, QStringLiteral("transactionList")))
                             view->setProperty("contentY", view->property("originY").toReal());
                     }});
    // A category that a sync deletes while its editor is open; made for the shot and gone after it.
    const QString goneID = QStringLiteral("c0ffee00-0000-4000-8000-0000000000de");
    shots.push_back({QStringLiteral("category-deleted-elsewhere"), QStringLiteral("sheet"), QStringLiteral("WatchCategoryEditor"),
                     {}, {}, [&app, goneID](QQuickWindow& window) {
                         auto gone = std::make_shared<CustomCategory>(QUuid(goneID), QStringLiteral("Хобби"), QStringLiteral("leaf.fill"),
                                                                      QString(), QStringLiteral("mint"), TransactionKind::expense,
                                                                      Clock::now(), Clock::now());
                         app.store()->context().insert(gone);
                         if (auto* editor = shownModel<CategoryEditorModel>(window, QStringLiteral("WatchCategoryEditor")))
                             editor->setCategoryID(goneID);
                         settle(window);
                         app.store()->context().remove(gone);
                     }});
    shots.push_back({QStringLiteral("budget-editor-not-deleted"), QStringLiteral("sheet"), QStringLiteral("WatchBudgetEditor"), {}, {},
                     [&app](QQuickWindow& window) {
                         DemoLedger::addBudgets(app.store()->context(), Clock::now());
                         settle(window);
                         // The editor reads the budgets as it opens: opened again on them.
                         if (QObject* navigation = findByName(window, QStringLiteral("navigation"))) {
                             QMetaObject::invokeMethod(navigation, "dismissSheet");
                             settle(window);
                             QMetaObject::invokeMethod(navigation, "presentSheet",
                                                       Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/WatchBudgetEditor.qml"))),
                                                       Q_ARG(QVariant, QVariantMap()));
                             settle(window);
                         }
                         if (auto* editor = shownModel<BudgetEditorModel>(window, QStringLiteral("WatchBudgetEditor"))) {
                             editor->setLimit(FinanceCategory::expenseCategories().front().name, 0);
                             withJournalFull([editor] { editor->save(); });
                         }
                         settle(window);
                         scrollToEnd(window, 1);
                     },
                     [&app] { DemoLedger::removeBudgets(app.store()->context()); }});

    // The home screen's sync line in each state, with the marks of what is not sent. The demo
    // server is not there: its own run ends first, and its failure is then replaced.
    std::vector<std::pair<std::shared_ptr<FinanceTransaction>, Instant>> editedBySyncShot;
    const auto syncState = [&](const std::optional<QString>& error, int edited) {
        return [&, error, edited](QQuickWindow& window) {
            while (account.isBusy())
                settle(window);
            preferences.setInstant(account.pushKey(), Clock::now());
            account.setLastSyncAt(Clock::now() - std::chrono::minutes(2));
            auto newest = app.store()->context().fetch(FetchDescriptor<FinanceTransaction>{{}, {SortKey{"date", false}}, edited});
            for (const auto& transaction : newest) {
                editedBySyncShot.emplace_back(transaction, transaction->syncUpdatedAt());
                transaction->setSyncUpdatedAt(Clock::now() + std::chrono::seconds(1));
            }
            account.setLastSyncError(error);
        };
    };
    const auto undoSyncState = [&] {
        for (const auto& [transaction, syncUpdatedAt] : editedBySyncShot)
            transaction->setSyncUpdatedAt(syncUpdatedAt);
        editedBySyncShot.clear();
        preferences.remove(account.pushKey());
        account.setLastSyncAt(std::nullopt);
    };
    shots.push_back({QStringLiteral("home-sync-synced"), QString(), QString(), {}, {}, syncState(std::nullopt, 0), undoSyncState});
    shots.push_back({QStringLiteral("home-sync-pending"), QString(), QString(), {}, {}, syncState(std::nullopt, 2), undoSyncState});
    shots.push_back({QStringLiteral("home-sync-pending-end"), QStringLiteral("scroll"), QString(), {}, {}, syncState(std::nullopt, 2),
                     undoSyncState});
    shots.push_back({QStringLiteral("home-sync-error"), QString(), QString(), {}, {},
                     syncState(QCoreApplication::translate("ServerAccountStore", "Сервер не поддерживает общие бюджеты. Выберите личное пространство."), 2),
                     undoSyncState});
    shots.push_back({QStringLiteral("transactions-unsent"), QStringLiteral("push"), QStringLiteral("WatchTransactionsView"), {}, {},
                     [syncState](QQuickWindow& window) {
                         syncState(std::nullopt, 2)(window);
                         // The list reads itself again after those edits, back at its top; then the
                         // first rows are brought to the middle of the face, where the round one is widest.
                         settle(window);
                         if (QQuickItem* list = visibleItem(window, QStringLiteral("transactionList")))
                             list->setProperty("contentY", list->property("originY").toReal() + list->height() / 2);
                     },
                     undoSyncState});

    // The screens shown side by side in all four looks: the README's picture and the published screenshots.
    const QStringList sheetShots{QStringLiteral("home-overview"), QStringLiteral("analytics"), QStringLiteral("budgets-set")};
    std::map<QString, QList<QImage>> sheets;
    int written = 0;
    // The app the window shows: the demo's, or one started again under other conditions.
    TalliskWatchApp* shown = &app;
    // Every shot in both modes and on both faces; `prefix` names the set.
    const auto render = [&](const QString& prefix, const std::vector<Shot>& shots) -> bool {
    for (const char* theme : {"light", "dark"}) {
        preferences.setString(AppThemes::preferenceKey, QString::fromLatin1(theme));
        // An app whose preferences take no theme follows the device's scheme.
        shown->setDeviceDark(QLatin1String(theme) == QLatin1String("dark"));
        for (const ScreenShape& shape : kShapes) {
            QQmlApplicationEngine engine;
            AppSetup::prepareEngine(engine);
            engine.setInitialProperties({{QStringLiteral("app"), QVariant::fromValue(shown)},
                                         {QStringLiteral("screenWidth"), shape.width},
                                         {QStringLiteral("screenHeight"), shape.height},
                                         {QStringLiteral("round"), shape.round}});
            engine.load(AppSetup::mainUrl());
            auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
            if (!window) {
                std::fputs("snapshots: the app's window did not load\n", stderr);
                return false;
            }
            for (const Shot& shot : shots) {
                QObject* navigation = findByName(*window, QStringLiteral("navigation"));
                if (!navigation) {
                    std::fputs("snapshots: no navigation stack\n", stderr);
                    return false;
                }
                const QUrl url(QStringLiteral("qrc:/TalliskWatch/Screens/%1.qml").arg(shot.screen));
                if (shot.how == QLatin1String("push"))
                    QMetaObject::invokeMethod(navigation, "push", Q_ARG(QVariant, url), Q_ARG(QVariant, shot.properties));
                else if (shot.how.startsWith(QLatin1String("sheet")))
                    QMetaObject::invokeMethod(navigation, "presentSheet", Q_ARG(QVariant, url), Q_ARG(QVariant, shot.properties));
                else if (shot.how == QLatin1String("scroll"))
                    scrollToEnd(*window, 1);
                settle(*window);
                if (shot.prepare) {
                    shot.prepare(*window);
                    settle(*window);
                }
                if (shot.how == QLatin1String("sheet-form")) {
                    if (QObject* sheet = findByName(*window, QStringLiteral("sheetStack")))
                        QMetaObject::invokeMethod(sheet, "pop");
                    settle(*window);
                }
                if (!shot.then.isEmpty()) {
                    if (QQuickItem* row = visibleItem(*window, shot.then))
                        QMetaObject::invokeMethod(row, "clicked");
                    settle(*window);
                }

                const QImage image = window->grabWindow();
                if (shot.finish)
                    shot.finish();
                const QString file = QStringLiteral("%1/%2%3-%4-%5.png").arg(output, prefix, shot.name, QString::fromLatin1(theme),
                                                                             QString::fromLatin1(shape.name));
                if (image.isNull() || !image.save(file)) {
                    std::fprintf(stderr, "snapshots: could not write %s\n", qPrintable(file));
                    return false;
                }
                ++written;
                if (prefix.isEmpty() && sheetShots.contains(shot.name) && sheets[shot.name].size() < 4)
                    sheets[shot.name] << image;

                // Back to the home screen, past any page the shot opened on top.
                if (shot.how == QLatin1String("push"))
                    while (navigation->property("depth").toInt() > 1)
                        QMetaObject::invokeMethod(navigation, "pop");
                else if (shot.how.startsWith(QLatin1String("sheet")))
                    QMetaObject::invokeMethod(navigation, "dismissSheet");
                else if (shot.how == QLatin1String("scroll"))
                    scrollToEnd(*window, 0);
                settle(*window);
            }
        }
    }
    return true;
    };
    if (!render(QString(), shots))
        return 1;

    // Long values: a 40-character category, 999 999 999 999,99 ₽, and a base currency whose symbol
    // is long ("CFPF"), on a store of their own.
    preferences.setString(LedgerSelection::scopeKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
    preferences.setString(CurrencyContextProvider::currencyCodeKey, QStringLiteral("XPF"));
    DemoLedger::fillLongValues(app.store()->context(), Clock::now());
    app.store()->context().save();
    const std::vector<Shot> longShots{
        {QStringLiteral("home"), QString(), QString(), {}, {}},
        {QStringLiteral("home-end"), QStringLiteral("scroll"), QString(), {}, {}},
        {QStringLiteral("add-edit"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"),
         {{QStringLiteral("transactionID"), DemoLedger::longExpenseID()}}, {}},
        {QStringLiteral("add-edit-keypad"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"),
         {{QStringLiteral("transactionID"), DemoLedger::longExpenseID()}}, QStringLiteral("amountRow")},
        {QStringLiteral("add-edit-categories"), QStringLiteral("sheet"), QStringLiteral("WatchAddTransactionView"),
         {{QStringLiteral("transactionID"), DemoLedger::longExpenseID()}}, QStringLiteral("categoryRow")},
        {QStringLiteral("budgets"), QStringLiteral("push"), QStringLiteral("WatchBudgetsView"), {}, {}},
        {QStringLiteral("budget-editor-end"), QStringLiteral("sheet"), QStringLiteral("WatchBudgetEditor"), {}, {},
         [](QQuickWindow& window) { scrollToEnd(window, 1); }},
        {QStringLiteral("categories"), QStringLiteral("push"), QStringLiteral("WatchCategoriesView"), {}, {}},
        {QStringLiteral("accounts"), QStringLiteral("push"), QStringLiteral("WatchAccountsView"), {}, {}},
        {QStringLiteral("transactions"), QStringLiteral("push"), QStringLiteral("WatchTransactionsView"), {}, {},
         [](QQuickWindow& window) {
             if (QQuickItem* view = visibleItem(window, QStringLiteral("transactionList")))
                 view->setProperty("contentY", view->property("originY").toReal() + view->height() / 2);
         }},
        {QStringLiteral("analytics"), QStringLiteral("push"), QStringLiteral("WatchAnalyticsView"), {}, {},
         [](QQuickWindow& window) { scrollToMiddle(window, QStringLiteral("resultRow")); }},
        {QStringLiteral("balanceadjustment"), QStringLiteral("push"), QStringLiteral("WatchBalanceAdjustmentView"), {}, {}},
        {QStringLiteral("balanceadjustment-keypad"), QStringLiteral("push"), QStringLiteral("WatchBalanceAdjustmentView"), {},
         QStringLiteral("desiredRow")},
        {QStringLiteral("settings"), QStringLiteral("push"), QStringLiteral("WatchSettingsView"), {}, {}},
        {QStringLiteral("server"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         [&account](QQuickWindow& window) {
             while (account.isBusy())
                 settle(window);
             account.setMessage(QCoreApplication::translate("ServerAccountStore", "Сервер не поддерживает общие бюджеты. Выберите личное пространство."));
             settle(window);
             scrollToEnd(window, 1);
         }},
    };
    if (!render(QStringLiteral("long-"), longShots))
        return 1;

    // A ledger with nothing in it yet.
    preferences.setString(LedgerSelection::scopeKey, QStringLiteral("fedcba9876543210fedcba9876543210"));
    const std::vector<Shot> emptyShots{
        {QStringLiteral("home"), QString(), QString(), {}, {}},
        {QStringLiteral("categories"), QStringLiteral("push"), QStringLiteral("WatchCategoriesView"), {}, {}},
        {QStringLiteral("accounts"), QStringLiteral("push"), QStringLiteral("WatchAccountsView"), {}, {}},
    };
    if (!render(QStringLiteral("empty-"), emptyShots))
        return 1;

    // The server screen on a shared ledger (its own, empty store): signed in, then busy; then signed out
    // in the personal space, the sign-out not reaching the demo server.
    account.selectLedger(ServerLedger{QStringLiteral("L1"), QStringLiteral("Семья"), QStringLiteral("owner")});
    account.setLastSyncAt(Clock::now() - std::chrono::minutes(5));
    const auto serverScreen = [&account](std::optional<QString> message, bool busy, qreal scrolled) {
        return [&account, message, busy, scrolled](QQuickWindow& window) {
            // The home screen's own sync, which cannot reach the demo server, ends first.
            while (account.isBusy())
                settle(window);
            account.setMessage(message);
            account.setBusy(busy);
            settle(window);
            scrollToEnd(window, scrolled);
        };
    };
    const std::vector<Shot> serverShots{
        {QStringLiteral("server"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         serverScreen(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."), false, 0)},
        {QStringLiteral("server-end"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         serverScreen(QCoreApplication::translate("ServerAccountStore", "Синхронизация завершена."), false, 1)},
        {QStringLiteral("server-busy"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         serverScreen(std::nullopt, true, 0.75), [&account] { account.setBusy(false); }},
        {QStringLiteral("server-logout-confirm"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {},
         QStringLiteral("logoutButton"), serverScreen(std::nullopt, false, 1)},
        {QStringLiteral("server-resync-confirm"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {},
         QStringLiteral("resyncButton"), serverScreen(std::nullopt, false, 1)},
    };
    if (!render(QString(), serverShots))
        return 1;
    account.selectLedger(std::nullopt);
    const auto loggedOut = [&account](QQuickWindow& window) {
        account.logout();
        while (account.session())
            settle(window);
    };
    const auto signedOut = [&account, loggedOut](QQuickWindow& window) {
        loggedOut(window);
        account.setMessage(QCoreApplication::translate("ServerSyncError", "Для удалённого сервера требуется HTTPS. HTTP разрешён только для localhost."));
    };
    const std::vector<Shot> signedOutShots{
        {QStringLiteral("server-signedout"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {}, signedOut},
        {QStringLiteral("server-signedout-end"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         [signedOut](QQuickWindow& window) {
             signedOut(window);
             settle(window);
             scrollToEnd(window, 1);
         }},
        // A plain-http address of a remote server typed into the field, then saved, as the screen does
        // it: the reason stands under the field, which the page brings to the middle of the face.
        {QStringLiteral("server-address-error"), QStringLiteral("push"), QStringLiteral("ServerAccountView"), {}, {},
         [loggedOut](QQuickWindow& window) {
             loggedOut(window);
             if (auto* screen = shownModel<ServerAccountModel>(window, QStringLiteral("ServerAccountView"))) {
                 screen->setServer(QStringLiteral("http://finance.example.com"));
                 // Typing and the tap on the button are turns of their own.
                 settle(window);
                 screen->saveServer();
             }
         }},
    };
    if (!render(QString(), signedOutShots))
        return 1;

    // The app started again with the keychain locked: signed out, and the server screen says under
    // the account header that the stored sign-in could not be read.
    {
        auto lockedKeychain = std::make_shared<KeychainInMemory>();
        lockedKeychain->setFailure(KeychainFailure::locked);
        ServerAccountStore lockedAccount(preferences, lockedKeychain);
        TalliskWatchApp restarted(preferences, lockedAccount);
        shown = &restarted;
        const bool rendered = render(QString(), {{QStringLiteral("server-keychain-locked"), QStringLiteral("push"),
                                                  QStringLiteral("ServerAccountView"), {}, {}, [](QQuickWindow& window) {
                                                      // Pushed right after the window opened its store, the home
                                                      // screen is still drawn under the page after one settle.
                                                      settle(window);
                                                      scrollToMiddle(window, QStringLiteral("keychainProblem"));
                                                  }}});
        shown = &app;
        if (!rendered)
            return 1;
    }

    // The app started where its data folder cannot be used, as the home screen's store line tells it:
    // first only the preferences file cannot be made (the ledger opens as before), then neither the
    // preferences nor the store can be, and the records of the run are kept in memory. The folder is
    // a path through an ordinary file; preferences that cannot be saved take no theme, so the device's
    // scheme is used.
    {
        const QString unusable = sandbox.filePath(QStringLiteral("not-a-folder"));
        QFile(unusable).open(QIODevice::WriteOnly);
        Preferences unsaved(unusable + QStringLiteral("/preferences.sqlite"));
        Preferences::setStandardForTesting(&unsaved);
        ServerAccountStore signedOutAccount(unsaved, std::make_shared<KeychainInMemory>());
        const auto renderStarted = [&](const QString& name) {
            TalliskWatchApp restarted(unsaved, signedOutAccount);
            shown = &restarted;
            const bool rendered = render(QString(), {{name, QString(), QString(), {}, {}}});
            shown = &app;
            return rendered;
        };
        bool rendered = renderStarted(QStringLiteral("home-preferences-unsaved"));
        qputenv(DataDirectory::kVariable, unusable.toLocal8Bit());
        rendered = rendered && renderStarted(QStringLiteral("home-nothing-kept"));
        qunsetenv(DataDirectory::kVariable);
        Preferences::setStandardForTesting(nullptr);
        if (!rendered)
            return 1;
    }

    // Each sheet screen in all four looks side by side: <output>/<name>.png.
    for (const auto& [name, images] : sheets) {
        int width = 0;
        int height = 0;
        for (const QImage& image : images) {
            width += image.width();
            height = std::max(height, image.height());
        }
        const int gap = 24;
        QImage sheet(width + gap * int(images.size() + 1), height + 2 * gap, QImage::Format_ARGB32);
        sheet.fill(QColor(0x3a, 0x3a, 0x3c));
        QPainter painter(&sheet);
        int x = gap;
        for (const QImage& image : images) {
            painter.drawImage(x, gap + (height - image.height()) / 2, image);
            x += image.width() + gap;
        }
        painter.end();
        const QString file = output + u'/' + name + QStringLiteral(".png");
        if (!sheet.save(file)) {
            std::fprintf(stderr, "snapshots: could not write %s\n", qPrintable(file));
            return 1;
        }
    }

    std::printf("snapshots: %d screens written to %s\n", written, qPrintable(output));
    return 0;
}
