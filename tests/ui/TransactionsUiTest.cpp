/*
 * Drives the operations list through real taps, key events and swipes, and compares what the rows
 * show with the store and the deletion journal. SetUp fixes the clock and stores four operations;
 * a test then calls openList(), which shows the window and enters the list from the home screen.
 * The row helpers find items by category name, so they depend on the four categories being
 * different. Gestures run synchronously, while their results are awaited with waitFor, because the
 * screen catches up over later event loop turns.
 */
#include "tests/ui/AppWindowFixture.h"
#include "tests/unit/App/CrampedPreferences.h"

#include <QDateTime>

// The operations list as a finger uses it, on both watch faces.
namespace {


class TransactionsUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void SetUp() override
    {
        AppWindowTest::SetUp();
        // Noon on 17 May 2024 keeps the operations added below, one to four hours old, on one
        // calendar day, from 11:00 back to 08:00.
        Clock::setNowForTesting(Instants::fromMillis(QDateTime(QDate(2024, 5, 17), QTime(12, 0), kZone).toMSecsSinceEpoch()));
        // The amount is 100 plus the age in hours, so an amount on screen tells which record it
        // came from: three hours ago gives 103.
        const auto add = [&](int hoursAgo, TransactionKind kind, const char16_t* category, const char16_t* note) {
            auto record = addTransaction(personalStore(), 100 + hoursAgo, kind, QString::fromUtf16(category),
                                         Clock::now() - std::chrono::hours(hoursAgo));
            record->setNote(QString::fromUtf16(note));
            return record;
        };
        salary = add(1, TransactionKind::income, u"Зарплата", u"Аванс");
        cafe = add(2, TransactionKind::expense, u"Кафе", u"обед с коллегами");
        add(3, TransactionKind::income, u"Подарок", u"от КОЛЛЕГ");
        add(4, TransactionKind::expense, u"Транспорт", u"");
        // The notes are set after addTransaction returns, so the save comes last to take them in.
        personalStore().save();
    }

    void TearDown() override
    {
        // A deleted row's item goes at the next turn; the window goes after it.
        settle();
        // Processing pending events does not by itself carry out deferred deletes, so they are
        // delivered by hand before the base class tears the window down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        AppWindowTest::TearDown();
    }

    // Must come first in a test, since it also creates the window. It returns once a row is
    // visible and the page transition is over, so that coordinates taken afterwards hold still.
    void openList()
    {
        show(GetParam());
        tap(QStringLiteral("entryTransactions"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("transactionRow")) != nullptr; }));
        waitForStacks();
    }

    // The category names of the rows shown, top to bottom.
    QStringList shownRows() const
    {
        QList<QQuickItem*> rows;
        for (QQuickItem* row : items(QStringLiteral("transactionRow")))
            if (row->isVisible())
                rows << row;
        // The order of items in the tree need not be the order on screen, so the rows are sorted
        // by their vertical position.
        std::sort(rows.begin(), rows.end(), [](QQuickItem* a, QQuickItem* b) { return a->y() < b->y(); });
        QStringList names;
        for (QQuickItem* row : rows)
            names << row->property("categoryName").toString();
        return names;
    }

    // Gives null when no visible row has the category. The pointer should be fetched again after
    // the list changes, because a row's item can be replaced or destroyed.
    QQuickItem* row(const QString& category) const
    {
        for (QQuickItem* row : items(QStringLiteral("transactionRow")))
            if (row->isVisible() && row->property("categoryName").toString() == category)
                return row;
        return nullptr;
    }

    void search(const QString& text)
    {
        // The field is tapped where it stands, so it has to be on screen already. The letters go
        // in as event text with an unknown key code, because Cyrillic letters are not covered by
        // the key codes QTest derives from plain characters.
        tapInPlace(QStringLiteral("searchField"));
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }

    // The list scrolled as a finger would, to bring the row to the middle.
    void bringToMiddle(QQuickItem* item)
    {
        ASSERT_NE(item, nullptr);
        QQuickItem* list = visibleItem(QStringLiteral("transactionList"));
        // Positioning by index gets the row roughly into place first; the shift measured below
        // then corrects for the view's middle not being the face's.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, item->property("index").toInt()), Q_ARG(int, 1));
        settle();
        // From the view's middle to the face's, as far as the list goes; measured unshrunk.
        const qreal shift = item->parentItem()->mapToItem(list, QPointF(0, item->y() + item->height() / 2)).y() - viewMiddle(list);
        const qreal first = list->property("originY").toReal() - list->property("topMargin").toReal();
        const qreal last = list->property("originY").toReal() + list->property("contentHeight").toReal()
                           + list->property("bottomMargin").toReal() - list->height();
        // With a list shorter than its view, last falls below first, and std::clamp needs ordered
        // bounds. For an origin of 0, content 100, margins 10 and height 200, first is -10 and
        // last is -90, so the upper bound becomes -10 and the list stays at its top.
        list->setProperty("contentY", std::clamp(list->property("contentY").toReal() + shift, first, std::max(first, last)));
        settle();
    }

    // A finger's swipe to the left across the whole row, released at its far edge; the list is
    // scrolled first to bring the row to the middle.
    void swipeLeft(QQuickItem* item)
    {
        bringToMiddle(item);
        // On the row's face, above any line under it.
        QQuickItem* face = item->findChild<QQuickItem*>(QStringLiteral("swipeFace"));
        ASSERT_NE(face, nullptr);
        // Both ends are computed before the press, so the path stays fixed even if the face moves
        // under the finger. On a face 200 wide it runs from 180 to 10.
        const QPoint start = face->mapToScene(QPointF(face->width() * 0.9, face->height() / 2)).toPoint();
        const QPoint end = face->mapToScene(QPointF(face->width() * 0.05, face->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        const int steps = 16;
        // The path is cut into 16 timed moves so that it registers as a drag rather than a jump;
        // at i = 16 the pointer is exactly at end.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start + (end - start) * i / steps, 16);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end, 16);
        settle(400);
    }

    std::shared_ptr<FinanceTransaction> salary;
    // Kept so that a test can still question the record after its row has left the list.
    std::shared_ptr<FinanceTransaction> cafe;
};

TEST_P(TransactionsUi, FiltersBySearchAndKindNewestFirst)
{
    openList();
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("Зарплата"), QStringLiteral("Кафе"), QStringLiteral("Подарок"), QStringLiteral("Транспорт")}));
    EXPECT_TRUE(wholeOnScreen(visibleItem(QStringLiteral("searchField"))));

    search(QStringLiteral("коллег"));
    // The word occurs in two notes, once in lower and once in upper case, and in no category name,
    // so the match must cover notes and ignore case.
    EXPECT_TRUE(waitFor([&] { return shownRows() == QStringList({QStringLiteral("Кафе"), QStringLiteral("Подарок")}); })) << shownRows().join(u',').toStdString();

    tap(QStringLiteral("filterRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice2")) != nullptr; }));
    tap(QStringLiteral("choice2"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("filterRowValue")) == QStringLiteral("Доходы"); }));
    // The kind filter works on top of the search: the salary is income too but lacks the word,
    // which leaves the gift alone.
    EXPECT_TRUE(waitFor([&] { return shownRows() == QStringList({QStringLiteral("Подарок")}); })) << shownRows().join(u',').toStdString();
    EXPECT_EQ(text(QStringLiteral("transactionAmount")), QStringLiteral("+103\u00a0₽"));

    // Opened again, the list starts afresh.
    tap(QStringLiteral("navigationBack"));
    waitForStacks();
    tap(QStringLiteral("entryTransactions"));
    waitForStacks();
    // All four rows return, so neither the search text nor the kind survived leaving the page.
    EXPECT_TRUE(waitFor([&] { return shownRows().size() == 4; }));
    EXPECT_EQ(text(QStringLiteral("filterRowValue")), QStringLiteral("Все"));
}

TEST_P(TransactionsUi, ASwipeDeletesTheOperationAndJournalsIt)
{
    openList();
    // Read before the swipe, to compare the journal entry with the identifier the record had while
    // it was stored.
    const QString wireID = cafe->wireID();

    swipeLeft(row(QStringLiteral("Кафе")));

    EXPECT_TRUE(waitFor([&] { return shownRows() == QStringList({QStringLiteral("Зарплата"), QStringLiteral("Подарок"), QStringLiteral("Транспорт")}); }))
        << shownRows().join(u',').toStdString();
    const auto journal = account->deletionJournal().entries();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].entity, QStringLiteral("transaction"));
    EXPECT_EQ(journal[0].recordID, wireID);
    EXPECT_TRUE(cafe->isDeleted());
    // Four were seeded and one is gone, so the deletion reached the store and not just the view.
    EXPECT_EQ(personalStore().count<FinanceTransaction>(), 3);
}

TEST_P(TransactionsUi, ASwipeThatCannotBeJournaledKeepsTheOperationAndSaysWhyUnderItsRow)
{
    openList();

    {
        // The object lives for this block alone. The swipe and its message happen while it exists;
        // the second swipe below comes after its destruction and is expected to succeed.
        CrampedPreferences cramped(20);
        swipeLeft(row(QStringLiteral("Кафе")));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("swipeProblem")) != nullptr; }));
    }

    EXPECT_EQ(shownRows().size(), 4);
    EXPECT_FALSE(cafe->isDeleted());
    EXPECT_TRUE(account->deletionJournal().entries().empty());
    QQuickItem* problem = visibleItem(QStringLiteral("swipeProblem"));
    // The message hangs on the row it concerns, which also shows that the row is still there after
    // the refused deletion.
    EXPECT_EQ(problem->parentItem(), row(QStringLiteral("Кафе")));
    EXPECT_EQ(problem->property("text").toString(), QStringLiteral("Не удалено: журнал удалений не записан."));
    EXPECT_TRUE(wholeOnScreen(problem));

    swipeLeft(row(QStringLiteral("Кафе")));
    EXPECT_TRUE(waitFor([&] { return shownRows().size() == 3; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("swipeProblem")));
}

TEST_P(TransactionsUi, ATapOpensTheOperationForEditingAndThePlusANewOne)
{
    openList();

    bringToMiddle(row(QStringLiteral("Зарплата")));
    tapInPlace(row(QStringLiteral("Зарплата")));

    ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("categoryRowValue")) == QStringLiteral("Зарплата"); }));
    // 100 plus one hour of age: the sheet was opened on the tapped record.
    EXPECT_EQ(text(QStringLiteral("amountRowValue")), QStringLiteral("101\u00a0₽"));
    tap(QStringLiteral("sheetCancel"));
    // The sheet has to be gone before the plus is tapped, since it covers the list.
    ASSERT_TRUE(waitFor([&] { return !find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }));

    tapInPlace(QStringLiteral("navigationAction"));
    EXPECT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("key_done")) != nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Shapes, TransactionsUi, ::testing::ValuesIn(kShapes), [](const auto& info) {
    return std::string(info.param.name);
});

} // namespace
