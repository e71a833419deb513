/*
 * Checks the layout on the round face by geometry: items are found by name or type in the live
 * window, their boxes are mapped to scene coordinates, and the corners are tested against the
 * screen's shape. The tests show the window on the round shape and open screens from the home
 * screen, two of them after filling the store. Page changes and scrolling are followed by a wait
 * before anything is measured, because a box read in mid-movement would not tell where the item
 * rests.
 */
#include "Models/MonthlyBudget.h"
#include "tests/ui/AppWindowFixture.h"

#include <QDateTime>

// What the shared components do for every screen on the round face: titles beside or under the
// header's buttons, and rows that stay inside the circle wherever a list rests.
namespace {


class RoundFaceUi : public AppWindowTest {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // A fixed noon in mid-May keeps dates in place: the May budgets are in their month, and
        // operations up to eleven hours back still fall on the same day.
        Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
    }

    // Goes back until only the home screen is left, since the entries are tapped there; this lets
    // a test open one screen after another. The window must be showing already.
    void open(const char* entry)
    {
        while (depth() > 1) {
            tapInPlace(QStringLiteral("navigationBack"));
            waitForStacks();
        }
        tap(QString::fromLatin1(entry));
        ASSERT_TRUE(waitFor([&] { return depth() == 2; })) << entry;
        waitForStacks();
        settle(100);
    }

    static QRectF sceneRect(QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

    // Every text and every button of the screen on top that shows on the screen lies inside the circle.
    void expectRowsInsideTheCircle(const char* where)
    {
        const QRectF screen(0, 0, shape.width, shape.height);
        int checked = 0;
        for (const char* type : {"QQuickText", "QQuickAbstractButton"}) {
            for (QQuickItem* item : visibleOfType(type)) {
                // Only items below a navigationView count; texts and buttons that the window keeps
                // elsewhere are left out.
                bool onPage = false;
                for (QQuickItem* up = item->parentItem(); up && !onPage; up = up->parentItem())
                    onPage = up->objectName() == QLatin1String("navigationView");
                const QRectF rect = sceneRect(item);
                // Items wholly off the rectangle around the circle are skipped, but one partly in
                // view is still checked, with its full box.
                if (!onPage || rect.width() < 1 || rect.height() < 1 || !rect.intersects(screen))
                    continue;
                ++checked;
                const QString name = item->objectName().isEmpty() ? item->property("text").toString() : item->objectName();
                // A circle is convex, so a box with its four corners inside lies inside as a
                // whole.
                EXPECT_TRUE(onScreen(rect.topLeft(), 1) && onScreen(rect.topRight(), 1) && onScreen(rect.bottomLeft(), 1)
                            && onScreen(rect.bottomRight(), 1))
                    << where << ": " << name.toStdString() << " crosses the circle at " << rect.x() << "," << rect.y() << " "
                    << rect.width() << "×" << rect.height();
            }
        }
        // Without a minimum, a page that shows nothing would pass.
        EXPECT_GE(checked, 3) << where;
    }

    // The page's scrolling view: the column's or the list's.
    QQuickItem* scroller() const
    {
        QQuickItem* found = visibleItem(QStringLiteral("pageFlickable"));
        return found ? found : visibleItem(QStringLiteral("transactionList"));
    }
};

TEST_F(RoundFaceUi, TheTitleStaysReadableWhenTheHeaderShowsTwoButtons)
{
    show(kRound);
    for (const auto& [entry, title] : {std::pair{"entryCategories", u"Категории"}, std::pair{"entryBudgets", u"Бюджеты"},
                                       std::pair{"entryTransactions", u"Операции"}, std::pair{"entrySettings", u"Настройки"}}) {
        open(entry);
        QQuickItem* titleText = visibleItem(QStringLiteral("navigationTitle"));
        ASSERT_NE(titleText, nullptr);
        EXPECT_EQ(titleText->property("text").toString(), QString::fromUtf16(title));
        // Opacity multiplies down the tree, so a fade on one parent is enough to bring the product
        // below 1.
        qreal opacity = 1;
        for (QQuickItem* up = titleText; up; up = up->parentItem())
            opacity *= up->opacity();
        EXPECT_EQ(opacity, 1) << entry;
        EXPECT_FALSE(titleText->property("truncated").toBool()) << entry;
        const qreal width = titleText->property("contentWidth").toReal();
        const qreal height = titleText->property("contentHeight").toReal();
        // The item can be wider than its words, so the box is that of the text alone, centred: 80
        // wide in an item of 200 starts at 60.
        const QRectF glyphs = titleText->mapRectToScene(
            QRectF((titleText->width() - width) / 2, (titleText->height() - height) / 2, width, height));
        EXPECT_GE(glyphs.height(), 12) << entry;
        EXPECT_TRUE(onScreen(glyphs.topLeft(), 1) && onScreen(glyphs.topRight(), 1) && onScreen(glyphs.bottomLeft(), 1)
                    && onScreen(glyphs.bottomRight(), 1))
            << entry;
        for (const char* button : {"navigationBack", "navigationAction"}) {
            QQuickItem* item = visibleItem(QString::fromLatin1(button));
            if (!item)
                continue;
            const QRectF target = sceneRect(item);
            // The glyph of the header's button, not its larger target, must keep clear of the title.
            const QRectF glyph(target.center() - QPointF(11, 11), QSizeF(22, 22));
            EXPECT_FALSE(glyph.intersects(glyphs)) << entry << ": the title runs under " << button;
        }
    }
}

TEST_F(RoundFaceUi, RowsStayInsideTheCircleWhereverTheListRests)
{
    const Instant may = Instants::fromMillis(QDateTime(QDate(2024, 5, 1), QTime(0, 0), kZone).toMSecsSinceEpoch());
    for (const char16_t* name : {u"Продукты", u"Кафе", u"Транспорт"}) {
        auto budget = std::make_shared<MonthlyBudget>(QUuid::createUuid(), QString::fromUtf16(name), QStringLiteral("cart.fill"),
                                                      QString(), 5000, may, Clock::now());
        personalStore().insert(budget);
    }
    for (int i = 0; i < 12; ++i)
        addTransaction(personalStore(), 100 + i, i % 3 ? TransactionKind::expense : TransactionKind::income,
                       i % 2 ? QStringLiteral("Продукты") : QStringLiteral("Кафе"), Clock::now() - std::chrono::hours(i));
    show(kRound);
    expectRowsInsideTheCircle("home");

    for (const char* entry : {"entryTransactions", "entryAnalytics", "entryBudgets", "entryBalanceAdjustment", "entrySettings"}) {
        open(entry);
        expectRowsInsideTheCircle(entry);
        QQuickItem* view = scroller();
        ASSERT_NE(view, nullptr) << entry;
        // The distance the view can scroll; at zero or less the page fits and the check above was
        // enough.
        const qreal most = view->property("contentHeight").toReal() - view->height();
        if (most <= 0)
            continue;
        // The content's start is originY less the top margin, and originY need not be 0 in a list.
        // With 900 of content in a view of 500, most is 400 and the view rests 200 past the start.
        view->setProperty("contentY", view->property("originY").toReal() - view->property("topMargin").toReal() + most / 2);
        settle(50);
        expectRowsInsideTheCircle((std::string(entry) + " halfway").c_str());
    }
}

// A card too tall to fit the circle whole at a readable size (the analytics totals with the largest
// amounts, each wrapped in two) still shows every line inside the circle, scrolled to it.
TEST_F(RoundFaceUi, EveryLineOfATallCardShowsWhenScrolledToIt)
{
    // Two of each, so the sums outgrow a single entry: the incomes come to 1999999999999.98, the
    // expenses to 1199999999999.98.
    for (int i = 0; i < 2; ++i) {
        addTransaction(personalStore(), 999999999999.99, TransactionKind::income, QStringLiteral("Зарплата"), Clock::now());
        addTransaction(personalStore(), 599999999999.99, TransactionKind::expense, QStringLiteral("Продукты"), Clock::now());
    }
    show(kRound);
    open("entryAnalytics");

    const auto shown = [&](const char* name) {
        QQuickItem* amount = visibleItem(QString::fromLatin1(name));
        // A parent scaled to 0 shrinks the box to a point, which could pass the corner test while
        // nothing is seen, hence the product of the scales.
        qreal scale = 1;
        for (QQuickItem* up = amount; up; up = up->parentItem())
            scale *= up->scale();
        const QRectF rect = sceneRect(amount);
        return scale > 0 && onScreen(rect.topLeft(), 1) && onScreen(rect.topRight(), 1) && onScreen(rect.bottomLeft(), 1)
            && onScreen(rect.bottomRight(), 1);
    };
    // Scrolled to the line, or to the card when the card fits whole.
    const auto shownWhenScrolledTo = [&](const char* name, const char* target) {
        scrollTo(visibleItem(QString::fromLatin1(target)));
        settle(50);
        return shown(name);
    };
    for (const char* name : {"incomeRowAmount", "expenseRowAmount", "resultRowAmount", "savingsRowAmount"}) {
        ASSERT_NE(visibleItem(QString::fromLatin1(name)), nullptr) << name;
        // The card is tried only when scrolling to the line itself fails, so one resting place
        // that shows the line whole is enough.
        EXPECT_TRUE(shownWhenScrolledTo(name, name) || shownWhenScrolledTo(name, "totalsCard"))
            << name << " is never shown whole inside the circle";
    }
}

} // namespace
