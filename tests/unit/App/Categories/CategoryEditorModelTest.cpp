/*
 * Checks the form that makes or edits a custom category: its choices and defaults, its name and
 * emoji rules, and what saving writes. Without a category the form starts from defaults and save()
 * inserts a new record; with one it is filled from the store and save() updates that record.
 * Saving also carries the name and badge into operations and budgets that use the old name,
 * stamping them with the current time so that a sync sends them. Tests set the clock before saving
 * and compare those stamps with it.
 */
#include "App/Categories/CategoryEditorModel.h"
#include "Models/CategoryDesignOptions.h"
#include "Platform/Http/HttpClient.h"
#include "tests/support/FakeSyncServer.h"
#include "tests/support/SyncTestSupport.h"
#include "tests/unit/App/Categories/CategoryScreensFixture.h"

#include <QAbstractItemModelTester>

namespace {

class CategoryEditorModelTest : public CategoryScreensTest {
protected:
    // Null opens the form for a new category. The id is set after the environment, since the
    // category behind it is looked up in the store.
    std::unique_ptr<CategoryEditorModel> open(const std::shared_ptr<CustomCategory>& category = nullptr)
    {
        finishEventLoopTurn();
        auto model = std::make_unique<CategoryEditorModel>();
        environment.setStore(store.get());
        model->setEnvironment(&environment);
        if (category)
            model->setCategoryID(category->id().toString(QUuid::WithoutBraces));
        return model;
    }

    // Later than the creation times and operation dates used below, so a stamp equal to it marks a
    // record that the save has touched.
    const Instant now = Instants::fromSeconds(1710000000);
};

TEST_F(CategoryEditorModelTest, OffersTheFixedListsInTheirOrder)
{
    auto editor = open();
    QAbstractItemModelTester emojis(editor->emojiChoiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester icons(editor->iconChoiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester colors(editor->colorChoiceModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);

    // The sizes are asserted, not merely expected, because the fixed indices below would read past
    // the end of a shorter list.
    ASSERT_EQ(CategoryDesignOptions::emojis().size(), 30);
    ASSERT_EQ(CategoryDesignOptions::icons().size(), 50);
    ASSERT_EQ(CategoryDesignOptions::colors().size(), 24);
    EXPECT_EQ(CategoryDesignOptions::emojis().front(), QStringLiteral("\U0001F354"));
    // The variation selector U+FE0F is part of the stored text; the same emoji without it would be
    // a different string.
    EXPECT_EQ(CategoryDesignOptions::emojis()[15], QStringLiteral("\U0001F3CB\uFE0F"));
    EXPECT_EQ(CategoryDesignOptions::emojis().back(), QStringLiteral("\U0001F3D6\uFE0F"));
    EXPECT_EQ(CategoryDesignOptions::icons()[14], QStringLiteral("takeoutbag.and.cup.and.straw.fill"));
    EXPECT_EQ(CategoryDesignOptions::icons().back(), QStringLiteral("globe.europe.africa.fill"));
    EXPECT_EQ(CategoryDesignOptions::colors()[8], QStringLiteral("indigo"));
    EXPECT_EQ(CategoryDesignOptions::colors().back(), QStringLiteral("slate"));
    // Every colour name is one the palette knows: only "indigo" may resolve as the fallback does.
    for (const QString& color : CategoryDesignOptions::colors())
        EXPECT_TRUE(color == QLatin1String("indigo") || !(FinanceCategory::color(color) == FinanceCategory::color(QString())))
            << color.toStdString();

    // The emoji options show the emoji, the icons their glyph and name, the colours a swatch and name.
    const auto& iconRow = editor->iconChoiceModel()->choices()[3];
    EXPECT_EQ(iconRow.symbol, QStringLiteral("bolt.fill"));
    EXPECT_EQ(iconRow.label, QStringLiteral("bolt.fill"));
    EXPECT_EQ(editor->emojiChoiceModel()->choices()[1].emoji, QStringLiteral("\u2615\uFE0F"));
    const auto& colorRow = editor->colorChoiceModel()->choices()[0];
    EXPECT_EQ(colorRow.label, QStringLiteral("red"));
    EXPECT_EQ(colorRow.symbol, QStringLiteral("circle.fill"));
    EXPECT_EQ(colorRow.tint, QStringLiteral("red"));

    // Choices are made by position in the lists: 3 is the bolt, 0 is red and 1 is the hot drink.
    editor->chooseIcon(3);
    editor->chooseColor(0);
    editor->chooseEmoji(1);
    EXPECT_EQ(editor->icon(), QStringLiteral("bolt.fill"));
    EXPECT_EQ(editor->selectedIconIndex(), 3);
    EXPECT_EQ(editor->colorName(), QStringLiteral("red"));
    EXPECT_EQ(editor->emoji(), QStringLiteral("\u2615\uFE0F"));
    // With 24 colours the last index is 23, so 24 is one too far; the choice is ignored and red
    // stays.
    editor->chooseColor(24);
    EXPECT_EQ(editor->colorName(), QStringLiteral("red"));
}

TEST_F(CategoryEditorModelTest, ANewCategoryGetsAFreshIdItsSyncIdAndNowWithTheFormsValues)
{
    Clock::setNowForTesting(now);
    auto editor = open();
    // What an untouched new form holds. The badge is complete from the start, so the missing name
    // is what keeps it from being saved.
    EXPECT_EQ(editor->title(), QStringLiteral("Новая"));
    EXPECT_EQ(editor->emoji(), QStringLiteral("\u2B50\uFE0F"));
    EXPECT_EQ(editor->icon(), QStringLiteral("star.fill"));
    EXPECT_EQ(editor->colorName(), QStringLiteral("indigo"));
    EXPECT_FALSE(editor->usesEmoji());
    EXPECT_FALSE(editor->canSave());

    // Spaces and line breaks around the name are cut off before it is stored.
    editor->setName(QStringLiteral("  Подарки\n"));
    editor->setIncome(true);
    editor->setIcon(QStringLiteral("gift.fill"));
    editor->setColorName(QStringLiteral("gold"));
    ASSERT_TRUE(editor->save());

    const auto categories = all<CustomCategory>();
    ASSERT_EQ(categories.size(), 1u);
    const CustomCategory& made = *categories[0];
    EXPECT_FALSE(made.id().isNull());
    // A new record's sync id comes from its own fresh id, in lower case without braces.
    EXPECT_EQ(made.syncID(), made.id().toString(QUuid::WithoutBraces).toLower());
    EXPECT_EQ(made.name(), QStringLiteral("Подарки"));
    EXPECT_EQ(made.kindRawValue(), QStringLiteral("income"));
    EXPECT_EQ(made.icon(), QStringLiteral("gift.fill"));
    // The emoji is off: nothing is stored, whatever the field holds.
    EXPECT_EQ(made.emoji(), QString());
    EXPECT_EQ(made.colorName(), QStringLiteral("gold"));
    // Creation and last change share the one time of the save.
    EXPECT_EQ(made.createdAt(), now);
    EXPECT_EQ(made.syncUpdatedAt(), now);
    EXPECT_FALSE(made.extraPayload().has_value());
}

// One emoji typed into the field and what should be stored of it. The name also becomes the end of
// the test's name, so it must be unique in the list and made of letters, digits or underscores.
struct EmojiCase {
    const char* name;
    QString typed;
    QString stored;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const EmojiCase& c, std::ostream* out) { *out << c.name; }

// Adds a parameter to the fixture, which is what lets TEST_P run the same body once for each case.
class StoredEmoji : public CategoryEditorModelTest, public ::testing::WithParamInterface<EmojiCase> {};

TEST_P(StoredEmoji, IsTheFirstCharacterTyped)
{
    auto editor = open();
    editor->setName(QStringLiteral("Разное"));
    // Without this the typed emoji would not be stored at all, as the test of a new category
    // shows.
    editor->setUsesEmoji(true);
    editor->setEmoji(GetParam().typed);

    ASSERT_TRUE(editor->save());

    EXPECT_EQ(all<CustomCategory>().at(0)->emoji(), GetParam().stored);
    // The icon is kept for when the symbol shows again.
    EXPECT_EQ(all<CustomCategory>().at(0)->icon(), QStringLiteral("star.fill"));
}

// The first character is what a reader sees as one, not one code point. The family is four people
// held together by three joiners, 11 UTF-16 units in all, and must stay whole; so must the two
// halves of a flag and a thumb with its skin tone. A plain letter is taken as it is, and an empty
// field is stored empty without blocking the save.
INSTANTIATE_TEST_SUITE_P(
    CategoryEditor, StoredEmoji,
    ::testing::Values(EmojiCase{"several", QStringLiteral("🍔🍕☕️"), QStringLiteral("🍔")},
                      EmojiCase{"withSelector", QStringLiteral("❤️🍔"), QStringLiteral("❤️")},
                      EmojiCase{"flag", QStringLiteral("🇷🇺🇸🇪"), QStringLiteral("🇷🇺")},
                      EmojiCase{"family", QStringLiteral("👨‍👩‍👧‍👦🐶"), QStringLiteral("👨‍👩‍👧‍👦")},
                      EmojiCase{"skinTone", QStringLiteral("👍🏽x"), QStringLiteral("👍🏽")},
                      EmojiCase{"letters", QStringLiteral("ab"), QStringLiteral("a")},
                      EmojiCase{"empty", QString(), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// A typed name and whether it collides with a built-in or stored one; the name field follows the
// same rules as in EmojiCase.
struct NameCase {
    const char* name;
    QString typed;
    bool duplicate;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class DuplicateName : public CategoryEditorModelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DuplicateName, BlocksSavingAndShowsTheWarning)
{
    addCategory(QStringLiteral("Ёлка"), Instants::fromSeconds(1700000100));
    addCategory(QStringLiteral("Кофе"), Instants::fromSeconds(1700000200));
    // Stored with its leading space, for the case in which only the typed name is trimmed.
    addCategory(QStringLiteral(" Чай"), Instants::fromSeconds(1700000300));
    auto editor = open();

    editor->setName(GetParam().typed);

    // The flag, the warning, the permission to save and the result of save() have to agree; save()
    // refuses by itself even if a caller ignores canSave().
    EXPECT_EQ(editor->isDuplicate(), GetParam().duplicate);
    EXPECT_EQ(editor->showsDuplicate(), GetParam().duplicate);
    EXPECT_EQ(editor->canSave(), !GetParam().duplicate);
    EXPECT_EQ(editor->save(), !GetParam().duplicate);
    // Three categories were there before, so a refused save leaves 3 and an accepted one makes 4.
    EXPECT_EQ(all<CustomCategory>().size(), GetParam().duplicate ? 3u : 4u);
}

// Case, accents and outer spaces of the typed name do not count: a stressed or upper-case spelling
// meets the built-in name, and one typed without its diaeresis meets the stored one. Built-in
// income names block too, although the form was not set to income. The whole name must match, so a
// longer word with the same beginning is free, and Latin letters that look Cyrillic stay
// different.
INSTANTIATE_TEST_SUITE_P(
    CategoryEditor, DuplicateName,
    ::testing::Values(NameCase{"builtInOtherCase", QStringLiteral("ПРОДУКТЫ"), true},
                      NameCase{"builtInIncomeKind", QStringLiteral("зарплата"), true},
                      NameCase{"builtInWithAccent", QStringLiteral("До\u0301м"), true},
                      NameCase{"customWithoutDiaeresis", QStringLiteral("елка"), true},
                      NameCase{"customSurroundedBySpaces", QStringLiteral("  кофе \t"), true},
                      // Stored names are compared as stored.
                      NameCase{"storedWithSpace", QStringLiteral("Чай"), false},
                      NameCase{"aLongerName", QStringLiteral("Кофейня"), false},
                      NameCase{"latinLookalike", QStringLiteral("Koфe"), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CategoryEditorModelTest, AnEmptyNameBlocksSavingWithoutTheDuplicateWarning)
{
    auto editor = open();
    // Only white space, so nothing is left after trimming. Saving is blocked, but an empty name is
    // not reported as a duplicate.
    editor->setName(QStringLiteral(" \n "));
    EXPECT_FALSE(editor->canSave());
    EXPECT_FALSE(editor->showsDuplicate());
    EXPECT_FALSE(editor->save());
    EXPECT_TRUE(all<CustomCategory>().empty());
}

TEST_F(CategoryEditorModelTest, EditingFillsTheFormOnceAndItsOwnNameDoesNotBlock)
{
    // Stored as income and with an emoji, so that the kind and the emoji switch must come from the
    // record and not from a new form's defaults.
    auto coffee = addCategory(QStringLiteral("Кофе"), Instants::fromSeconds(1700000100), QStringLiteral("☕️"), TransactionKind::income);
    auto editor = open(coffee);

    EXPECT_EQ(editor->title(), QStringLiteral("Изменить"));
    EXPECT_EQ(editor->name(), QStringLiteral("Кофе"));
    EXPECT_TRUE(editor->isIncome());
    EXPECT_TRUE(editor->usesEmoji());
    EXPECT_EQ(editor->emoji(), QStringLiteral("☕️"));
    EXPECT_EQ(editor->icon(), QStringLiteral("leaf.fill"));
    EXPECT_EQ(editor->colorName(), QStringLiteral("mint"));
    // The category being edited is left out of the comparison; otherwise its own name would block
    // any change to its badge.
    EXPECT_FALSE(editor->isDuplicate());
    EXPECT_TRUE(editor->canSave());

    // The kind of a stored category stays; nothing is written before saving.
    editor->setIncome(false);
    // Its own name in another case is still its own, so a change of capitals alone is allowed.
    editor->setName(QStringLiteral("КОФЕ"));
    EXPECT_TRUE(editor->isIncome());
    EXPECT_FALSE(editor->isDuplicate());
    finishEventLoopTurn();
    // The edits live in the form until save(), so the stored object still has the old spelling
    // after a turn.
    EXPECT_EQ(coffee->name(), QStringLiteral("Кофе"));
}

TEST_F(CategoryEditorModelTest, ACategoryDeletedElsewhereWhileOpenIsSaidSoAndSavingMakesItAgain)
{
    auto coffee = addCategory(QStringLiteral("Кофе"), Instants::fromSeconds(1700000100), QString(), TransactionKind::income);
    // An operation with the category's name, to see whether the badge still reaches it when the
    // category has to be made again.
    auto use = addTransaction(300, Instants::fromSeconds(1700000000), TransactionKind::income, QStringLiteral("Кофе"));
    Clock::setNowForTesting(now);
    auto editor = open(coffee);
    EXPECT_FALSE(editor->deletedElsewhere());
    // Changed before the deletion, to show that unsaved edits outlive the record they began from.
    editor->setColorName(QStringLiteral("brown"));

    // A sync applies the deletion made on the phone.
    context().remove(coffee);
    // The editor learns of the removal during this turn, without being opened again.
    finishEventLoopTurn();

    EXPECT_TRUE(editor->deletedElsewhere());
    EXPECT_TRUE(editor->canSave());
    ASSERT_TRUE(editor->save());
    const auto stored = all<CustomCategory>();
    ASSERT_EQ(stored.size(), 1u);
    // The test's own pointer keeps the removed object alive for this comparison. The new record
    // takes a fresh id, so it is not mistaken for the one already deleted under the old id.
    EXPECT_NE(stored[0]->id(), coffee->id());
    EXPECT_EQ(stored[0]->name(), QStringLiteral("Кофе"));
    EXPECT_EQ(stored[0]->colorName(), QStringLiteral("brown"));
    // The kind comes from what the form still held, as the old record can no longer supply it.
    EXPECT_EQ(stored[0]->kindRawValue(), QStringLiteral("income"));
    EXPECT_EQ(stored[0]->syncID(), stored[0]->id().toString(QUuid::WithoutBraces).toLower());
    // The operation takes the new colour although it belonged by name to the removed record: the
    // link is the name, not the id.
    EXPECT_EQ(use->categoryColorName(), QStringLiteral("brown"));
}

TEST_F(CategoryEditorModelTest, SavingCarriesTheNameAndBadgeIntoEveryOperationAndBudgetWithTheOldName)
{
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100));
    const Instant before = Instants::fromSeconds(1700000000);
    std::vector<std::shared_ptr<FinanceTransaction>> uses, others;
    for (int i = 0; i < 3; ++i)
        uses.push_back(addTransaction(100 + i, before, TransactionKind::expense, QStringLiteral("Хобби")));
    // Near misses: another case, a trailing space and another category. Names in operations are
    // compared exactly, unlike the looser check for duplicates, so none of them may change.
    others.push_back(addTransaction(50, before, TransactionKind::expense, QStringLiteral("хобби")));
    others.push_back(addTransaction(60, before, TransactionKind::expense, QStringLiteral("Хобби ")));
    others.push_back(addTransaction(70, before, TransactionKind::expense, QStringLiteral("Продукты")));
    auto january = addBudget(QStringLiteral("Хобби"), month(0));
    // Thirteen months after the other budget, to show that the change is not limited to one month
    // or year.
    auto nextYear = addBudget(QStringLiteral("Хобби"), month(13));
    auto otherBudget = addBudget(QStringLiteral("Продукты"), month(0));
    Clock::setNowForTesting(now);
    auto editor = open(hobby);

    // The trailing space and the second emoji are both dropped on the way in, so records get the
    // cleaned values and not the typed ones.
    editor->setName(QStringLiteral("Игры "));
    editor->setUsesEmoji(true);
    editor->setEmoji(QStringLiteral("🎮🎲"));
    editor->setIcon(QStringLiteral("gamecontroller.fill"));
    editor->setColorName(QStringLiteral("purple"));
    ASSERT_TRUE(editor->save());
    finishEventLoopTurn();

    EXPECT_EQ(hobby->name(), QStringLiteral("Игры"));
    EXPECT_EQ(hobby->emoji(), QStringLiteral("🎮"));
    EXPECT_EQ(hobby->icon(), QStringLiteral("gamecontroller.fill"));
    EXPECT_EQ(hobby->colorName(), QStringLiteral("purple"));
    EXPECT_EQ(hobby->kindRawValue(), QStringLiteral("expense"));
    EXPECT_EQ(hobby->syncUpdatedAt(), now);
    // Operations hold copies of the name and badge, so each copy has to be rewritten. The new
    // stamp is what marks them as changed for the next sync.
    for (const auto& operation : uses) {
        EXPECT_EQ(operation->categoryName(), QStringLiteral("Игры"));
        EXPECT_EQ(operation->categoryIcon(), QStringLiteral("gamecontroller.fill"));
        EXPECT_EQ(operation->categoryEmoji(), QStringLiteral("🎮"));
        EXPECT_EQ(operation->categoryColorName(), QStringLiteral("purple"));
        EXPECT_EQ(operation->syncUpdatedAt(), now);
    }
    for (const auto& operation : others) {
        EXPECT_NE(operation->categoryName(), QStringLiteral("Игры"));
        EXPECT_EQ(operation->categoryColorName(), QStringLiteral("auto"));
        // An untouched record keeps its old stamp; a new one would send it to the server for
        // nothing.
        EXPECT_NE(operation->syncUpdatedAt(), now);
    }
    // Budgets take the name, icon and emoji; their colour is not checked here.
    for (const auto& budget : {january, nextYear}) {
        EXPECT_EQ(budget->categoryName(), QStringLiteral("Игры"));
        EXPECT_EQ(budget->categoryIcon(), QStringLiteral("gamecontroller.fill"));
        EXPECT_EQ(budget->categoryEmoji(), QStringLiteral("🎮"));
        EXPECT_EQ(budget->syncUpdatedAt(), now);
    }
    EXPECT_EQ(otherBudget->categoryName(), QStringLiteral("Продукты"));
    EXPECT_NE(otherBudget->syncUpdatedAt(), now);

    // What is stored reads back the same in a fresh look at the store.
    FetchDescriptor<FinanceTransaction> renamed;
    // Asks the store by the new name instead of looking at the objects in hand: the three renamed
    // operations must be found, and the three others must not.
    renamed.predicate.push_back(Condition::equal("categoryName", QStringLiteral("Игры")));
    EXPECT_EQ(context().count<FinanceTransaction>(renamed.predicate), 3);

    // A later save that changes only the icon is carried too, and the emoji turned off empties it.
    const Instant later = now + std::chrono::seconds(60);
    Clock::setNowForTesting(later);
    // The same editor is used again. The operations are now stored under the new name, so this
    // save reaches them only if the editor moved its old name along after the first one.
    editor->setUsesEmoji(false);
    editor->setIcon(QStringLiteral("dumbbell.fill"));
    ASSERT_TRUE(editor->save());
    finishEventLoopTurn();
    for (const auto& operation : uses) {
        EXPECT_EQ(operation->categoryIcon(), QStringLiteral("dumbbell.fill"));
        EXPECT_EQ(operation->categoryEmoji(), QString());
        // The second stamp is 60 seconds after the first, so it cannot be left over from the
        // earlier save.
        EXPECT_EQ(operation->syncUpdatedAt(), later);
    }
    EXPECT_EQ(january->categoryIcon(), QStringLiteral("dumbbell.fill"));
    EXPECT_EQ(january->syncUpdatedAt(), later);
}

TEST_F(CategoryEditorModelTest, TheCascadesChangesReachTheServerWithTheNextSync)
{
    FakeTalliskServer http;
    FakeSyncServer server{http};
    // The address is stored before the signed-in account is asked for, so the account can find the
    // fake server.
    Preferences::standard().setString(ServerAccountStore::serverKey, http.address());
    ServerAccountStore& client = account(true, 2);
    auto hobby = addCategory(QStringLiteral("Хобби"), Instants::fromSeconds(1700000100));
    auto operation = addTransaction(100, Instants::fromSeconds(1700000000), TransactionKind::expense, QStringLiteral("Хобби"));
    auto budget = addBudget(QStringLiteral("Хобби"), month(0));
    finishEventLoopTurn();
    // Brings the old name to the server first; what the second sync sends is then a change to
    // known records.
    runTask(client.sync(&context()));
    auto editor = open(hobby);
    // Five seconds on, so the save's stamps are later than the first sync.
    Clock::setNowForTesting(Clock::now() + std::chrono::seconds(5));

    editor->setName(QStringLiteral("Игры"));
    ASSERT_TRUE(editor->save());
    finishEventLoopTurn();
    runTask(client.sync(&context()));

    // Read once after the second sync; the lookup below refers to this copy.
    const auto records = server.records();
    // Finds a record by entity and id together. A missing record or one without a payload gives
    // empty bytes, so the checks below fail on it instead of passing by accident.
    const auto payloadOf = [&](const QString& entity, const QString& id) -> QByteArray {
        for (const SyncChange& change : records)
            if (change.entity == entity && change.id == id)
                return change.payload.value_or(QByteArray());
        return {};
    };
    // The quotes are part of the text looked for, so the name must be a complete JSON string and
    // not a piece of a longer one. The operation, the budget and the category each have to arrive
    // with it.
    EXPECT_TRUE(payloadOf(QStringLiteral("transaction"), operation->wireID()).contains("\"Игры\""));
    EXPECT_TRUE(payloadOf(QStringLiteral("budget"), budget->wireID()).contains("\"Игры\""));
    EXPECT_TRUE(payloadOf(QStringLiteral("category"), hobby->wireID()).contains("\"Игры\""));
    // Drops the connections to the fake server, which goes away when the test returns.
    HttpClient::clearConnectionCache();
}

} // namespace
