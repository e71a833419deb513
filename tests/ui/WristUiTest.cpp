/*
 * Walks the watch screens by touch and checks both behaviour and legibility: tap counts, the
 * amount pad, the date wheels, text that must not be cut, and minimum sizes of text and targets.
 * Tests run once per combination of face shape and theme, with the clock fixed at noon on 17 May
 * 2024. Most go from show() to the pad with openNewOperation() and on to the form with
 * backToForm(), waiting for the page stacks in between. Measurements are taken from the live items
 * in scene coordinates, so the layout has to settle first.
 */
#include "Models/CustomCategory.h"
#include "Models/FinanceCategory.h"
#include "Platform/RecordStore/FetchDescriptor.h"
#include "Shared/ServerSync/Account/KeychainStore.h"
#include "Shared/ServerSync/Wire/ServerCoding.h"
#include "tests/ui/AppWindowFixture.h"

#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QStyleHints>
#include <QRegularExpression>

#include <cstdio>
#include <tuple>

// The screens as a finger and an eye meet them on both watch faces, in light and dark.
namespace {


// The parameter pairs a face shape with a flag that is true for the dark theme.
class WristUi : public AppWindowTest, public ::testing::WithParamInterface<std::tuple<WatchShape, bool>> {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
        // Stored before a test calls show(), so the window already opens in the wanted theme.
        Preferences::standard().setString(AppThemes::preferenceKey,
                                          QString::fromLatin1(dark() ? "dark" : "light"));
    }

    const WatchShape& watch() const { return std::get<0>(GetParam()); }
    bool dark() const { return std::get<1>(GetParam()); }

    bool sheetShown() const { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }

    // From the home screen as it opens: the title bar's "+", in reach on both faces.
    void tapAdd() { tapInPlace(QStringLiteral("navigationAction")); }

    // Creates the window as well, so records a test needs on the opening screen must be stored
    // beforehand. A new operation opens on the amount pad, with the form behind it.
    void openNewOperation()
    {
        show(watch());
        tapAdd();
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
        waitForStacks();
    }

    // Takes digits and a comma: "350,50" presses key_3, key_5, key_0, key_sep, key_5, key_0.
    // Nothing scrolls or waits between keys, so the pad must be open and at rest.
    void typeKeys(const char* keys)
    {
        for (const char* key = keys; *key; ++key)
            tapInPlace(*key == ',' ? QStringLiteral("key_sep") : QStringLiteral("key_") + QChar::fromLatin1(*key));
    }

    // Starts from the open pad. Waiting for the stacks matters because the next tap would
    // otherwise aim at a row still sliding in.
    void backToForm()
    {
        tapInPlace(QStringLiteral("key_done"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("amountRow")) != nullptr; }));
        waitForStacks();
    }

    std::vector<std::shared_ptr<FinanceTransaction>> stored()
    {
        return personalStore().fetch(FetchDescriptor<FinanceTransaction>{});
    }

    // Where a text's glyphs are, in the scene.
    static QRectF paintedRect(QQuickItem* text)
    {
        // Capping the content at the item's size keeps the offsets below from going negative when
        // a text overflows its item.
        const qreal contentWidth = std::min(text->property("contentWidth").toReal(), text->width());
        const qreal contentHeight = std::min(text->property("contentHeight").toReal(), text->height());
        const int alignment = text->property("horizontalAlignment").toInt();
        qreal left = 0;
        // The alignment values are bit flags, and without a matching one the text starts at the
        // left. With an item 200 wide and glyphs 80 wide, right alignment gives a left edge of 120
        // and centring gives 60.
        if (alignment & Qt::AlignRight)
            left = text->width() - contentWidth;
        else if (alignment & Qt::AlignHCenter)
            left = (text->width() - contentWidth) / 2;
        const int vertical = text->property("verticalAlignment").toInt();
        qreal top = 0;
        if (vertical & Qt::AlignBottom)
            top = text->height() - contentHeight;
        else if (vertical & Qt::AlignVCenter)
            top = (text->height() - contentHeight) / 2;
        return text->mapRectToScene(QRectF(left, top, contentWidth, contentHeight));
    }

    // Every shown text of the screen on top: none elided, and each one, scrolled as near the
    // middle as its page lets it, lies whole on the screen.
    void expectNoTextCut(const char* where)
    {
        // Leaves the page scrolled to wherever the last text took it, so a caller that needs the
        // first view again must scroll back.
        settle(100);
        for (QQuickItem* text : visibleOfType("QQuickText")) {
            if (text->property("text").toString().isEmpty())
                continue;
            scrollTo(text);
            // Unnamed texts are reported by their own words, so that a failure can still be traced
            // to a place on the screen.
            const QString name = text->objectName().isEmpty() ? text->property("text").toString() : text->objectName();
            EXPECT_FALSE(text->property("truncated").toBool()) << where << ": " << name.toStdString() << " is cut";
            const QRectF rect = paintedRect(text);
            // Rows a wheel or a stack clips away are not on show.
            bool clipped = false;
            // One clipping ancestor that does not contain the whole text is enough to skip it, so
            // partly hidden rows are left out too. Eliding has been checked by then and applies to
            // them all the same.
            for (QQuickItem* up = text->parentItem(); up; up = up->parentItem())
                if (up->clip() && !up->mapRectToScene(up->boundingRect()).contains(rect))
                    clipped = true;
            if (clipped)
                continue;
            // A rectangle and a circle are both convex, so a text whose four corners lie on the
            // face lies on it entirely.
            EXPECT_TRUE(onScreen(rect.topLeft(), 1) && onScreen(rect.topRight(), 1) && onScreen(rect.bottomLeft(), 1)
                        && onScreen(rect.bottomRight(), 1))
                << where << ": " << name.toStdString() << " runs off the screen at " << rect.x() << "," << rect.y() << " "
                << rect.width() << "×" << rect.height();
        }
    }
};

// GoogleTest accepts letters, digits and underscores in such names, hence the underscore between
// shape and theme.
std::string shapeAndMode(const ::testing::TestParamInfo<std::tuple<WatchShape, bool>>& info)
{
    return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_dark" : "_light");
}

// Two shapes times two themes: four runs of each test in this suite.
INSTANTIATE_TEST_SUITE_P(Faces, WristUi,
                         ::testing::Combine(::testing::Values(kRectangular, kRound), ::testing::Bool()), shapeAndMode);

TEST_P(WristUi, AnExpenseTakesThreeTapsBesidesTheDigits)
{
    show(watch());
    // Counts the opening, confirming and saving taps by hand; the digits typed in between are
    // deliberately left out.
    int taps = 0;

    tapAdd();
    ++taps;
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
    waitForStacks();
    typeKeys("350,50");
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("350,50"));
    tapInPlace(QStringLiteral("key_done"));
    ++taps;
    // The form shows the amount with a no-break space and the currency sign, unlike the pad, which
    // shows the typed number alone.
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("amountRowValue")) == QStringLiteral("350,50\u00a0₽"); }));
    waitForStacks();
    // The same title bar button that adds on the home screen saves on the form.
    tapInPlace(QStringLiteral("navigationAction"));
    ++taps;

    EXPECT_TRUE(waitFor([&] { return !sheetShown(); }));
    EXPECT_EQ(taps, 3);
    settle();
    const auto records = stored();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0]->amount(), 350.5);
    EXPECT_EQ(records[0]->kindRawValue(), QStringLiteral("expense"));
    // Nothing besides the amount was entered, so kind, category and date below are the form's
    // defaults. The date can be compared exactly because the test clock was set in SetUp.
    EXPECT_EQ(records[0]->categoryName(), FinanceCategory::expenseCategories().front().name);
    EXPECT_EQ(records[0]->date(), Clock::now());
}

// Signed in, the sync line and a missing-rate warning take the top of the home screen: adding an
// operation is still one tap from its first view.
TEST_P(WristUi, SignedInWithAMissingRateAddingIsStillOneTapFromTheFirstView)
{
    // A server on this machine that is not there: the home screen's sync fails at once.
    Preferences::standard().setString(ServerAccountStore::serverKey, QStringLiteral("http://127.0.0.1:9"));
    // The session goes into the keychain before the account store is built on it, so that the app
    // starts out signed in. Its expiry lies an hour ahead on the test clock.
    auto keychain = std::make_shared<KeychainInMemory>();
    keychain->add(KeychainStore::service, ServerAccountStore::sessionKey,
                  ServerCoding::encode(ServerSession{QStringLiteral("access"), QStringLiteral("refresh"), Clock::now() + std::chrono::hours(1),
                                                     ServerUser{QStringLiteral("user-1"), QStringLiteral("anna@example.com")}}));
    // The app was built with a reference to the account, so it has to go before the account is
    // replaced, and the new one is built last.
    app.reset();
    account = std::make_unique<ServerAccountStore>(Preferences::standard(), keychain);
    app = std::make_unique<TalliskWatchApp>(Preferences::standard(), *account);
    auto euros = addTransaction(personalStore(), 40, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    // A currency other than the rouble, with no rate provided, is what brings up the warning.
    euros->setCurrency(QStringLiteral("EUR"));
    show(watch());
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("syncStatusLine")) && visibleItem(QStringLiteral("missingRateWarning")); }));
    // Lets the failed sync finish, so that the sync line does not change under the finger.
    ASSERT_TRUE(waitFor([&] { return !account->isBusy(); }, 5000));
    settle();

    // No scrolling happens before this tap; it succeeds only if the button is reachable in the
    // first view.
    tapAdd();

    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
}

TEST_P(WristUi, EveryKeyOfThePadIsWholeOnTheScreenAndAFingerWide)
{
    openNewOperation();

    for (const char* key : {"key_1", "key_2", "key_3", "key_4", "key_5", "key_6", "key_7", "key_8", "key_9", "key_sep",
                            "key_0", "key_del", "key_done"}) {
        // Looked up afresh by name; the null check comes first because the measurements below
        // dereference the item.
        QQuickItem* item = visibleItem(QString::fromLatin1(key));
        ASSERT_NE(item, nullptr) << key;
        EXPECT_TRUE(wholeOnScreen(item)) << key;
        EXPECT_GE(item->width(), 34) << key;
        EXPECT_GE(item->height(), 34) << key;
    }
    typeKeys("350,50");
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("350,50"));
    expectNoTextCut("keypad");
}

TEST_P(WristUi, ThePadTakesTwoFractionDigitsAndGroupsTheDigits)
{
    openNewOperation();
    // Before the first key the pad shows a zero with the currency sign; once typing starts, the
    // sign is gone.
    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("0\u00a0₽"));

    // The third fraction digit is ignored, not rounded: 1234,999 stays 1 234,99, while rounding
    // would have given 1 235.
    typeKeys("1234,999");

    EXPECT_EQ(text(QStringLiteral("keypadDisplay")), QStringLiteral("1\u00a0234,99"));
    backToForm();
    EXPECT_EQ(text(QStringLiteral("amountRowValue")), QStringLiteral("1\u00a0234,99\u00a0₽"));
}

// The largest amount an operation can hold, opened on the pad: whole on the face at a readable size,
// and on the round face still named when the line leaves room.
TEST_P(WristUi, ThePadShowsTheLargestAmountWholeAndNamesWhatItTypes)
{
    // The longest amount tests shrinking and the short one tests the title, each in a window of
    // its own.
    for (double amount : {999999999999.99, 350.0}) {
        auto record = addTransaction(personalStore(), amount, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
        show(watch());
        const QVariantMap properties{{QStringLiteral("transactionID"), record->id().toString(QUuid::WithoutBraces)}};
        // Opens the form on the stored record directly, without passing through the list.
        // Functions written in QML take their arguments as QVariant, hence the wrapping.
        QMetaObject::invokeMethod(find(QStringLiteral("navigation")), "presentSheet",
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/WatchAddTransactionView.qml"))),
                                  Q_ARG(QVariant, properties));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("amountRow")) != nullptr; }));
        waitForStacks();
        tap(QStringLiteral("amountRow"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
        waitForStacks();
        settle(100);

        QQuickItem* display = visibleItem(QStringLiteral("keypadDisplay"));
        ASSERT_NE(display, nullptr);
        // Grouping spaces of both kinds are dropped before comparing. The expected text is 350 for
        // the short amount and 999999999999,99 for the long one.
        EXPECT_EQ(display->property("text").toString().remove(u' ').remove(QChar(0x00a0)),
                  QString::number(amount, 'f', amount < 1000 ? 0 : 2).replace(u'.', u','));
        const QRectF glyphs = paintedRect(display);
        EXPECT_TRUE(onScreen(glyphs.topLeft(), 1) && onScreen(glyphs.topRight(), 1) && onScreen(glyphs.bottomLeft(), 1)
                    && onScreen(glyphs.bottomRight(), 1))
            << amount << ": the amount runs off at " << glyphs.x() << "," << glyphs.y() << " " << glyphs.width() << "×" << glyphs.height();
        // Half a unit of slack absorbs rounding in the text layout; anything beyond that means the
        // number outgrew its line.
        EXPECT_LE(display->property("contentWidth").toReal(), display->width() + 0.5);
        EXPECT_GE(display->property("font").value<QFont>().pixelSize(), 11);
        if (amount < 1000) {
            // The round face names the amount in the pad itself, the rectangular one in the title
            // bar. The long amount is exempt, as it may need that room.
            const char* title = watch().round ? "keypadTitle" : "navigationTitle";
            EXPECT_EQ(text(QString::fromLatin1(title)), QStringLiteral("Сумма"));
            EXPECT_TRUE(wholeOnScreen(visibleItem(QString::fromLatin1(title))));
        }
        // The screens go before the record they show is removed, so no binding is left on it. The
        // next pass then starts with an empty store and a new window.
        engine.reset();
        personalStore().remove(record);
    }
}

TEST_P(WristUi, ADragRightAfterTheWheelsOpenLandsOnTheRowItShows)
{
    openNewOperation();
    backToForm();

    tap(QStringLiteral("dateRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("dayWheel")) != nullptr; }));
    waitForStacks();
    QQuickItem* day = visibleItem(QStringLiteral("dayWheel"));
    // At once, with no turn to wait for.
    EXPECT_FALSE(day->property("moving").toBool());
    // The row's height, past the distance a finger moves before a drag starts.
    const int threshold = QGuiApplication::styleHints()->startDragDistance();
    // A third of the wheel is one row, so this turns it back by one. The 17th becomes the 16th,
    // which is index 15 because the rows count from zero.
    drag(day, day->height() / 3 + threshold);
    EXPECT_TRUE(waitFor([&] { return !day->property("moving").toBool(); }));
    settle(100);
    EXPECT_EQ(day->property("currentIndex").toInt(), 15);
    // There is no confirming button here: going back is what hands the date to the form.
    tap(QStringLiteral("navigationBack"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("dateRowValue")) == QStringLiteral("16 мая 2024"); }))
        << text(QStringLiteral("dateRowValue")).toStdString();

    tap(QStringLiteral("dateRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("yearWheel")) != nullptr; }));
    waitForStacks();
    QQuickItem* year = visibleItem(QStringLiteral("yearWheel"));
    // The same one-row drag on the year takes 2024 to 2023, and the day picked before must survive
    // it.
    drag(year, year->height() / 3 + threshold);
    EXPECT_TRUE(waitFor([&] { return !year->property("moving").toBool(); }));
    settle(100);
    tap(QStringLiteral("navigationBack"));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("dateRowValue")) == QStringLiteral("16 мая 2023"); }))
        << text(QStringLiteral("dateRowValue")).toStdString();
}

TEST_P(WristUi, QuickDatesPickTodayOrYesterdayInOneTap)
{
    openNewOperation();
    backToForm();

    tap(QStringLiteral("quickYesterday"));
    // Yesterday is counted from the test clock, which stands at 17 May 2024.
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("dateRowValue")) == QStringLiteral("16 мая 2024"); }));
    tap(QStringLiteral("quickToday"));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("dateRowValue")) == QStringLiteral("17 мая 2024"); }));
}

TEST_P(WristUi, NoTextOfTheBuiltScreensIsCut)
{
    addTransaction(personalStore(), 1500, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    // A long category name next to a five-digit amount with kopecks makes the row compete for
    // width.
    addTransaction(personalStore(), 68301.25, TransactionKind::expense, QStringLiteral("Очень длинная категория расходов на всё"),
                   Clock::now() - std::chrono::minutes(5));
    show(watch());
    expectNoTextCut("home");
    // The check has left the page scrolled, and tapAdd() taps without scrolling, so the top has to
    // come back into view first.
    scrollTo(visibleItem(QStringLiteral("balanceCard")));

    tapAdd();
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
    waitForStacks();
    expectNoTextCut("keypad");
    backToForm();
    expectNoTextCut("form");
    tap(QStringLiteral("categoryRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice0")) != nullptr; }));
    waitForStacks();
    expectNoTextCut("categories");
    tap(QStringLiteral("navigationBack"));
    // The category page must be off the stack before the next row is tapped, or the tap could meet
    // the moving page.
    waitForStacks();
    tap(QStringLiteral("dateRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("dayWheel")) != nullptr; }));
    waitForStacks();
    expectNoTextCut("date");
}

TEST_P(WristUi, MoneyIsNeverCutItShrinksThenWraps)
{
    // The largest amount fills the income tile and, less a small expense, the balance, so both
    // need nearly the same width.
    addTransaction(personalStore(), 999999999999.99, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
    addTransaction(personalStore(), 68301.25, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now() - std::chrono::minutes(1));
    show(watch());
    // The totals arrive after the window does; until then the tile starts with a zero and
    // measuring it would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !text(QStringLiteral("incomeTileAmount")).startsWith(u'0'); }));
    settle(100);

    // Drops ordinary and no-break spaces, so a number regrouped or wrapped to fit still compares
    // equal while a lost digit does not.
    const auto digits = [](QString text) { return text.remove(u' ').remove(QChar(0x00a0)); };
    for (const char* name : {"balanceText", "incomeTileAmount", "expenseTileAmount", "recentAmount"}) {
        for (QQuickItem* item : items(QString::fromLatin1(name))) {
            EXPECT_FALSE(item->property("truncated").toBool()) << name;
            EXPECT_LE(item->property("contentWidth").toReal(), item->width() + 0.5) << name;
            // The item's own amount property is the reference, so the check covers rows and tiles
            // alike without listing expected numbers.
            EXPECT_EQ(digits(item->property("text").toString()), digits(item->property("amount").toString())) << name;
            EXPECT_GE(item->property("font").value<QFont>().pixelSize(), 12) << name;
            // Where it wraps, the currency sign stays with the last digits: never a line of its own.
            EXPECT_FALSE(item->property("text").toString().contains(QStringLiteral(" ₽"))) << name;
        }
    }
    EXPECT_EQ(digits(text(QStringLiteral("incomeTileAmount"))), QStringLiteral("999999999999,99₽"));
}

TEST_P(WristUi, TheFormShowsItsKindLabelAndAnEmptyAmountAsAPlaceholder)
{
    openNewOperation();
    backToForm();

    EXPECT_EQ(text(QStringLiteral("kindLabel")), QStringLiteral("Тип"));
    QQuickItem* amount = visibleItem(QStringLiteral("amountRowValue"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->property("text").toString(), QStringLiteral("0\u00a0₽"));
    // A placeholder is recognised by its colour: the same as the row's label and different from a
    // value that is filled in, here the category.
    EXPECT_EQ(amount->property("color").value<QColor>(), visibleItem(QStringLiteral("amountRowLabel"))->property("color").value<QColor>());
    EXPECT_NE(amount->property("color").value<QColor>(), visibleItem(QStringLiteral("categoryRowValue"))->property("color").value<QColor>());
    // With a zero amount both ways of saving are closed, the one in the title bar and the one on
    // the form.
    EXPECT_FALSE(visibleItem(QStringLiteral("navigationAction"))->isEnabled());
    EXPECT_FALSE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
}

TEST_P(WristUi, ABalanceAdjustmentShowsItsKindAndCategoryPlainly)
{
    // Stored as ordinary income first and then marked, before the window opens, so the form loads
    // it as an adjustment.
    auto adjustment = addTransaction(personalStore(), 120, TransactionKind::income, QStringLiteral("Корректировка"), Clock::now());
    adjustment->setIsBalanceAdjustment(true);
    show(watch());
    const QVariantMap properties{{QStringLiteral("transactionID"), adjustment->id().toString(QUuid::WithoutBraces)}};
    QMetaObject::invokeMethod(find(QStringLiteral("navigation")), "presentSheet",
                              Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/WatchAddTransactionView.qml"))),
                              Q_ARG(QVariant, properties));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("kindIncome")) != nullptr; }));
    waitForStacks();

    QQuickItem* chosen = visibleItem(QStringLiteral("kindIncome"));
    EXPECT_FALSE(chosen->isEnabled());
    // A disabled control is often dimmed; here the kind cannot be changed but must stay fully
    // legible and still look chosen.
    EXPECT_DOUBLE_EQ(chosen->opacity(), 1.0);
    EXPECT_TRUE(chosen->property("prominent").toBool());
    EXPECT_DOUBLE_EQ(visibleItem(QStringLiteral("categoryRow"))->opacity(), 1.0);
    // An existing record opens on the form, without the pad that greets a new operation.
    EXPECT_FALSE(visibleItem(QStringLiteral("key_done")));
}

TEST_P(WristUi, CategoriesShowTheirBadgeAndALongNameWraps)
{
    const QString longName = QStringLiteral("Подарки коллегам и друзьям на праздники!");
    // Pins the length of the sample, so that an edit cannot quietly make it short enough to fit
    // one line below.
    ASSERT_EQ(longName.size(), 40);
    // The kind is expense, the one a new operation starts with, so the category turns up in the
    // picker without switching.
    personalStore().insert(std::make_shared<CustomCategory>(QUuid::createUuid(), longName, QStringLiteral("gift.fill"),
                                                            QStringLiteral("🎁"), QStringLiteral("pink"), TransactionKind::expense,
                                                            Clock::now(), Clock::now()));
    openNewOperation();
    backToForm();
    EXPECT_TRUE(visibleItem(QStringLiteral("categoryRowBadge")));

    tap(QStringLiteral("categoryRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice0")) != nullptr; }));
    waitForStacks();
    const auto badges = items(QStringLiteral("choiceBadge"));
    const auto texts = items(QStringLiteral("choiceText"));
    ASSERT_FALSE(texts.isEmpty());
    // A row lacking its badge would make the counts differ, which the visibility loop alone would
    // not reveal.
    ASSERT_EQ(badges.size(), texts.size());
    for (QQuickItem* badge : badges)
        EXPECT_TRUE(badge->isVisible());
    // The custom category is expected after the built-in ones, so it is the last text.
    QQuickItem* last = texts.last();
    EXPECT_EQ(last->property("text").toString(), longName);
    // Two lines; on the round face more when even the smallest size needs them.
    EXPECT_LE(last->property("lineCount").toInt(), watch().round ? 4 : 2);
    // Together with the limit above this means exactly two lines on the rectangular face and two
    // to four on the round one.
    EXPECT_GE(last->property("lineCount").toInt(), 2);
    EXPECT_FALSE(last->property("truncated").toBool());

    // The choices are numbered from zero, so with 13 texts the last row is choice12.
    tap(visibleItem(QStringLiteral("choice%1").arg(texts.size() - 1)));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("categoryRowValue")) == longName; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("categoryRowValue"))->property("truncated").toBool());
}

// What a row shrunk to fit the round face is drawn at: its own scale times its parents'. Zero for a
// row left out until it is scrolled nearer.
qreal shownScale(QQuickItem* item)
{
    qreal scale = 1;
    // Scales multiply up the tree: an item at 0.9 in a parent at 0.8 is drawn at 0.72, and a
    // single zero on the way makes the whole product zero.
    for (; item; item = item->parentItem())
        scale *= item->scale();
    return scale;
}

// On every screen as it opens, and on the form and pickers: whatever shows on the screen is drawn with
// its text at 11 pt or more, and whatever a finger presses at 34 × 34 pt or more, however the round
// face shrank its row. The smallest target is printed for the record.
TEST_P(WristUi, EveryShownTextIsAtLeast11PointsAndEveryTargetAt34)
{
    addTransaction(personalStore(), 250, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    // Six more rows, one to six hours old, give the lists enough content to run towards the edge
    // of the face.
    for (int i = 0; i < 6; ++i)
        addTransaction(personalStore(), 100 + i, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now() - std::chrono::hours(i + 1));
    // Starts far above real sizes so that the first measured button replaces it.
    QSizeF smallest(1e9, 1e9);
    const QRectF face(0, 0, watch().width, watch().height);
    // An item counts while its centre is on the face, so a row half scrolled out is judged only if
    // most of its middle can be seen. A zero scale excludes rows not drawn yet.
    const auto shown = [&](QQuickItem* item) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return shownScale(item) > 0 && rect.intersects(face) && onScreen(rect.center(), 1);
    };
    const auto check = [&](const char* where) {
        settle(100);
        for (QQuickItem* button : visibleOfType("QQuickAbstractButton")) {
            if (!shown(button))
                continue;
            // Width and height are in the item's own units, so the scale has to be applied: a
            // button 40 wide passes at 0.9 with 36 and fails at 0.8 with 32.
            const QSizeF size = QSizeF(button->width(), button->height()) * shownScale(button);
            // The hundredth allows for floating-point error in the multiplied scales.
            EXPECT_GE(size.width(), 34 - 0.01) << where << ": " << button->objectName().toStdString();
            EXPECT_GE(size.height(), 34 - 0.01) << where << ": " << button->objectName().toStdString();
            // The two minima are kept apart, so the printed width and height may belong to
            // different buttons.
            smallest = QSizeF(std::min(smallest.width(), size.width()), std::min(smallest.height(), size.height()));
        }
        for (QQuickItem* text : visibleOfType("QQuickText")) {
            const QFont font = text->property("font").value<QFont>();
            // Symbols are read by their shape, at the sizes the icon table gives them.
            if (text->property("text").toString().isEmpty() || font.family() == QStringLiteral("Material Icons") || !shown(text))
                continue;
            // The same scaling for text: 12 at a scale of 0.9 is drawn at 10.8 and fails.
            EXPECT_GE(font.pixelSize() * shownScale(text), 11 - 0.01)
                << where << ": " << (text->objectName().isEmpty() ? text->property("text").toString() : text->objectName()).toStdString();
        }
    };
    // Pushes a screen by its file name with no properties, measures it as it opens and returns to
    // where it started. The check does not scroll, so the back button is still in place for the
    // tap.
    const auto open = [&](const char* screen) {
        QMetaObject::invokeMethod(find(QStringLiteral("navigation")), "push",
                                  Q_ARG(QVariant, QUrl(QStringLiteral("qrc:/TalliskWatch/Screens/%1.qml").arg(QString::fromLatin1(screen)))),
                                  Q_ARG(QVariant, QVariantMap()));
        waitForStacks();
        check(screen);
        tapInPlace(QStringLiteral("navigationBack"));
        waitForStacks();
    };
    show(watch());
    check("home");
    for (const char* screen : {"WatchTransactionsView", "WatchAnalyticsView", "WatchBudgetsView", "WatchCategoriesView",
                               "WatchBalanceAdjustmentView", "WatchSettingsView", "WatchLedgersView", "ServerAccountView"})
        open(screen);
    // The loop above ends on the home screen, which is where the plus has to be tapped.
    tapAdd();
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
    waitForStacks();
    check("keypad");
    backToForm();
    check("form");
    tap(QStringLiteral("categoryRow"));
    waitForStacks();
    check("categories");
    tap(QStringLiteral("navigationBack"));
    waitForStacks();
    tap(QStringLiteral("dateRow"));
    waitForStacks();
    check("date");
    // Measured separately, because the check looks at buttons and texts and a wheel's row is
    // neither.
    QQuickItem* wheel = visibleItem(QStringLiteral("dayWheel"));
    ASSERT_NE(wheel, nullptr);
    // Three rows share the wheel's height, and each is something a finger drags, so a third must
    // reach the same 34.
    EXPECT_GE(wheel->height() / 3, 34);
    std::printf("narrowest touch target on %s: %.0f pt wide; shortest: %.0f pt tall\n", watch().name, smallest.width(),
                smallest.height());
}

} // namespace
