/*
 * Takes custom categories through their whole life on both faces: making, editing, deleting by
 * swipe, and making again after a deletion from outside. The tests act through the window and then
 * check the screen, the personal store and the deletion journal against one another. Categories
 * are tied to operations and budgets by name, so a rename has to reach the operations and a
 * deletion the budgets. Records are seeded before openCategories, and the tests hold on to the
 * stored objects to see changes made through the screens.
 */
#include "Models/CustomCategory.h"
#include "Models/MonthlyBudget.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "tests/ui/AppWindowFixture.h"
#include "tests/unit/App/CrampedPreferences.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace {

class CategoriesUi : public AppWindowTest, public ::testing::WithParamInterface<WatchShape> {
protected:
    void openCategories()
    {
        show(GetParam());
        tap(QStringLiteral("entryCategories"));
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchCategoriesView")) != nullptr; }));
        waitForStacks();
    }

    bool sheetShown() const { return find(QStringLiteral("navigation"))->property("sheetShown").toBool(); }

    // Replaces the whole text of a field. The key events go to the window, which passes them to
    // the item with active focus, so the tap and the focus check have to come first.
    void typeInto(const QString& field, const QString& typed)
    {
        tap(field);
        ASSERT_TRUE(visibleItem(field)->hasActiveFocus());
        // Selects what the field holds, so that the first character typed replaces it; without
        // this "Игры" would be added to the old name.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        // Typed as a keyboard sends text, one character at a time.
        for (const QChar c : typed) {
            // The letter is carried by the event's text, with no key code. sendEvent delivers at
            // once and does not take ownership, so events on the stack will do; posted ones would
            // have to live on the heap.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QGuiApplication::sendEvent(window, &press);
            QGuiApplication::sendEvent(window, &release);
        }
        settle(30);
    }

    std::shared_ptr<CustomCategory> addCategory(const QString& name, const QString& emoji = QString())
    {
        auto category = std::make_shared<CustomCategory>(QUuid::createUuid(), name, QStringLiteral("leaf.fill"), emoji,
                                                         QStringLiteral("mint"), TransactionKind::expense, Clock::now(), Clock::now());
        // The caller gets the very object that was inserted, so a test can read an edit from it
        // without fetching again.
        personalStore().insert(category);
        return category;
    }

    std::vector<std::shared_ptr<CustomCategory>> categories()
    {
        // Lets queued work from the last tap or swipe finish before the store is read.
        settle();
        return personalStore().fetch(FetchDescriptor<CustomCategory>{{}, {SortKey{"createdAt", true}}});
    }

    // A finger's swipe of the row towards the leading edge, by `fraction` of its width, on its face
    // (above any line under it).
    void swipeLeft(QQuickItem* row, qreal fraction)
    {
        ASSERT_NE(row, nullptr);
        scrollTo(row);
        // The swipe aims at the row's face, because a message under it makes the row taller and
        // would move the row's own middle off the face.
        QQuickItem* item = row->findChild<QQuickItem*>(QStringLiteral("swipeFace"));
        ASSERT_NE(item, nullptr);
        // Starting at 85% of the width leaves room for the longest swipe used: on a face 180 wide,
        // 0.8 goes from 153 back by 144 to 9, still on the face, while 0.3 stops at 99.
        const QPoint start = item->mapToScene(QPointF(item->width() * 0.85, item->height() / 2)).toPoint();
        const int distance = int(item->width() * fraction);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        const int steps = 20;
        // Multiplying before dividing keeps the integer steps even: for a distance of 54 the first
        // is 54 * 1 / 20 = 2, whereas 1 / 20 alone would be 0. The 16 ms between moves spread the
        // drag over about a third of a second.
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start - QPoint(distance * i / steps, 0), 16);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(distance, 0), 16);
        settle(300);
    }
};

TEST_P(CategoriesUi, ANewCategoryIsMadeWithItsIconAndColour)
{
    openCategories();
    EXPECT_TRUE(visibleItem(QStringLiteral("noCategoriesText")));

    tap(QStringLiteral("navigationAction"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchCategoryEditor")) != nullptr; }));
    waitForStacks();
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Новая"));
    // A category without a name cannot be saved; typing one is enough to enable the button, as
    // icon and colour already have values.
    EXPECT_FALSE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    typeInto(QStringLiteral("nameField"), QStringLiteral("Спорт"));
    EXPECT_TRUE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    // The editor opens in icon mode; the emoji field takes the icon row's place only after the
    // toggle.
    EXPECT_FALSE(visibleItem(QStringLiteral("emojiField")));
    tap(QStringLiteral("iconRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice32")) != nullptr; }));
    // The symbols themselves, not their stored names.
    EXPECT_FALSE(visibleItem(QStringLiteral("choiceText")));
    EXPECT_EQ(visibleItem(QStringLiteral("choice32"))->property("text").toString(), QStringLiteral("dumbbell.fill"));
    tap(QStringLiteral("choice32"));
    ASSERT_TRUE(waitFor([&] {
        // The badge may not be visible while the picker still covers the form, so a null counts as
        // not yet.
        QQuickItem* badge = visibleItem(QStringLiteral("iconRowBadge"));
        return badge && badge->property("systemName").toString() == QStringLiteral("dumbbell.fill");
    }));
    // The chosen icon is shown by the badge alone, with no symbol name written beside it.
    EXPECT_EQ(text(QStringLiteral("iconRowValue")), QString());
    tap(QStringLiteral("colorRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice3")) != nullptr; }));
    tap(QStringLiteral("choice3"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("colorRowValue")) == QStringLiteral("green"); }));

    tap(QStringLiteral("saveButton"));

    ASSERT_TRUE(waitFor([&] { return !sheetShown(); }));
    const auto stored = categories();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("Спорт"));
    EXPECT_EQ(stored[0]->icon(), QStringLiteral("dumbbell.fill"));
    EXPECT_EQ(stored[0]->colorName(), QStringLiteral("green"));
    EXPECT_EQ(stored[0]->emoji(), QString());
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("categoryName")) == QStringLiteral("Спорт"); }));
    EXPECT_FALSE(visibleItem(QStringLiteral("noCategoriesText")));
}

TEST_P(CategoriesUi, EditingWithAnEmojiRenamesTheOperationsAndATakenNameIsRefused)
{
    auto hobby = addCategory(QStringLiteral("Хобби"));
    // Tied to the category by nothing but its name, which is why the rename below has to rewrite
    // it.
    auto operation = addTransaction(personalStore(), 300, TransactionKind::expense, QStringLiteral("Хобби"), Clock::now());
    openCategories();
    tap(QStringLiteral("categoryRow0"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchCategoryEditor")) != nullptr; }));
    waitForStacks();
    EXPECT_EQ(text(QStringLiteral("navigationTitle")), QStringLiteral("Изменить"));
    // The kind is fixed once a category exists; only a new one can choose it.
    EXPECT_FALSE(visibleItem(QStringLiteral("kindPicker"))->isEnabled());

    // No custom category of this name was stored, so the refusal shows that names from outside
    // those records count as taken too.
    typeInto(QStringLiteral("nameField"), QStringLiteral("продукты"));
    EXPECT_TRUE(visibleItem(QStringLiteral("duplicateText")));
    EXPECT_FALSE(visibleItem(QStringLiteral("saveButton"))->isEnabled());
    typeInto(QStringLiteral("nameField"), QStringLiteral("Игры"));
    EXPECT_FALSE(visibleItem(QStringLiteral("duplicateText")));
    tap(QStringLiteral("emojiToggle"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("emojiField")) != nullptr; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("iconRow")));
    tap(QStringLiteral("emojiRow"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("choice9")) != nullptr; }));
    tap(QStringLiteral("choice9"));
    ASSERT_TRUE(waitFor([&] { return text(QStringLiteral("emojiField")) == QStringLiteral("🎮"); }));

    tap(QStringLiteral("saveButton"));

    ASSERT_TRUE(waitFor([&] { return !sheetShown(); }));
    settle();
    EXPECT_EQ(hobby->name(), QStringLiteral("Игры"));
    EXPECT_EQ(hobby->emoji(), QStringLiteral("🎮"));
    // Choosing an emoji leaves the stored icon as it was.
    EXPECT_EQ(hobby->icon(), QStringLiteral("leaf.fill"));
    // The operation follows the category in both name and emoji.
    EXPECT_EQ(operation->categoryName(), QStringLiteral("Игры"));
    EXPECT_EQ(operation->categoryEmoji(), QStringLiteral("🎮"));
    EXPECT_TRUE(waitFor([&] { return text(QStringLiteral("categoryName")) == QStringLiteral("Игры"); }));
}

TEST_P(CategoriesUi, ASwipeDeletesTheCategoryWithItsBudgets)
{
    addCategory(QStringLiteral("Кофе"), QStringLiteral("☕️"));
    auto hobby = addCategory(QStringLiteral("Хобби"));
    // Belongs to the category by name only, and has to go with it.
    personalStore().insert(std::make_shared<MonthlyBudget>(QUuid::createUuid(), QStringLiteral("Хобби"), QStringLiteral("leaf.fill"),
                                                           QString(), 1000, Clock::now(), Clock::now()));
    openCategories();
    ASSERT_EQ(countVisible(QStringLiteral("categoryName")), 2);

    // A short swipe only uncovers the action; a tap on the row covers it again.
    swipeLeft(visibleItem(QStringLiteral("categoryRow1")), 0.3);
    // At 0.3 of the width the release deletes nothing and leaves the action showing; the later
    // swipe of 0.8 deletes outright, with no tap on the action.
    EXPECT_EQ(categories().size(), 2u);
    EXPECT_TRUE(visibleItem(QStringLiteral("swipeActionLabel")));
    QQuickItem* shifted = visibleItem(QStringLiteral("categoryRow1"));
    // A bare click near the leading edge, away from the action uncovered at the trailing one.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                      shifted->mapToScene(QPointF(shifted->width() * 0.2, shifted->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return !visibleItem(QStringLiteral("swipeActionLabel")); }));
    // The tap is spent on covering the action and does not open the editor as well.
    EXPECT_FALSE(sheetShown());
    swipeLeft(visibleItem(QStringLiteral("categoryRow1")), 0.8);

    ASSERT_TRUE(waitFor([&] { return countVisible(QStringLiteral("categoryName")) == 1; }));
    EXPECT_EQ(text(QStringLiteral("categoryName")), QStringLiteral("Кофе"));
    ASSERT_EQ(categories().size(), 1u);
    EXPECT_EQ(personalStore().count<MonthlyBudget>(), 0);
    const auto entries = account->deletionJournal().entries();
    ASSERT_EQ(entries.size(), 2u);
    // The budget is journaled before its category. Both entries come from the one swipe, and the
    // category that stays has none.
    EXPECT_EQ(entries[0].entity, QStringLiteral("budget"));
    EXPECT_EQ(entries[1].entity, QStringLiteral("category"));
    EXPECT_EQ(entries[1].recordID, hobby->wireID());
}

TEST_P(CategoriesUi, ASwipeThatCannotBeJournaledKeepsEverythingAndSaysWhyUnderTheRow)
{
    addCategory(QStringLiteral("Кофе"));
    auto hobby = addCategory(QStringLiteral("Хобби"));
    openCategories();

    {
        // Storage is short only inside this block. The wait for the message belongs in it too, so
        // that the deletion is tried and refused before the journal can be written again.
        CrampedPreferences cramped(20);
        swipeLeft(visibleItem(QStringLiteral("categoryRow1")), 0.8);
        ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("swipeProblem")) != nullptr; }));
    }

    // A deletion that cannot be journaled is not carried out at all: the category stays in the
    // store and the journal stays empty.
    EXPECT_EQ(categories().size(), 2u);
    EXPECT_TRUE(account->deletionJournal().entries().empty());
    QQuickItem* problem = visibleItem(QStringLiteral("swipeProblem"));
    // The message is a child of the swiped row itself, so it stands with the category it speaks
    // of.
    EXPECT_EQ(problem->parentItem(), visibleItem(QStringLiteral("categoryRow1")));
    EXPECT_EQ(problem->property("text").toString(), QStringLiteral("Не удалено: журнал удалений не записан."));
    expectReachable({"swipeProblem"});

    // Once the journal can be written the same swipe deletes it, and the reason goes.
    swipeLeft(visibleItem(QStringLiteral("categoryRow1")), 0.8);
    ASSERT_TRUE(waitFor([&] { return countVisible(QStringLiteral("categoryName")) == 1; }));
    EXPECT_FALSE(visibleItem(QStringLiteral("swipeProblem")));
    // The test's own pointer keeps the object alive after it has left the store, so its state can
    // still be asked.
    EXPECT_TRUE(hobby->isDeleted());
}

TEST_P(CategoriesUi, TheEditorOfACategoryDeletedMeanwhileSaysSoAndMakesItAgain)
{
    auto hobby = addCategory(QStringLiteral("Хобби"));
    openCategories();
    tap(QStringLiteral("categoryRow0"));
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("WatchCategoryEditor")) != nullptr; }));
    waitForStacks();
    EXPECT_FALSE(visibleItem(QStringLiteral("deletedElsewhereText")));

    // A sync run applies the deletion made on the phone.
    personalStore().remove(hobby);
    // The removal went straight to the store, so the open editor has to notice it without any tap.
    ASSERT_TRUE(waitFor([&] { return visibleItem(QStringLiteral("deletedElsewhereText")) != nullptr; }));

    EXPECT_EQ(text(QStringLiteral("saveButton")), QStringLiteral("Создать заново"));
    expectReachable({"deletedElsewhereText"});
    tap(QStringLiteral("saveButton"));
    ASSERT_TRUE(waitFor([&] { return !sheetShown(); }));
    const auto stored = categories();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->name(), QStringLiteral("Хобби"));
    // Saving makes a new record with the same name and an id of its own; the removed one is not
    // revived.
    EXPECT_NE(stored[0]->id(), hobby->id());
}

INSTANTIATE_TEST_SUITE_P(Faces, CategoriesUi, ::testing::Values(kRectangular, kRound),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
