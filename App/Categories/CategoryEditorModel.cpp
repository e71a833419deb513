/*
 * Holds the fields of a category form, checks the name against the built-in and stored categories,
 * and writes the result to the store. Loading copies a stored record into the fields, and from
 * then on the setters change only the fields until save() puts them back. Each real field change
 * emits formChanged, which also triggers validityChanged. Saving a stored category first rewrites
 * the operations and budgets found by its old name and then the record itself; without a live
 * record it inserts a new one.
 */
#include "App/Categories/CategoryEditorModel.h"

#include "App/ScreenKit/UiLogging.h"
#include "Models/CategoryDesignOptions.h"
#include "Models/FinanceTransaction.h"
#include "Models/MonthlyBudget.h"
#include "Platform/Graphemes.h"
#include "Platform/LooseTextMatch.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>
#include <QUuid>

namespace {

// Gives -1 for a value outside the list, such as an emoji typed by hand; the selected-index
// getters pass that on.
int indexIn(const QStringList& list, const QString& value) { return int(list.indexOf(value)); }

} // namespace

CategoryEditorModel::CategoryEditorModel(QObject* parent)
    : ScreenModel(parent), m_categories(queries().fetch(FetchDescriptor<CustomCategory>{}))
{
    // Another record in the store can take or free the name, or the edited category can be
    // deleted, while no field changes. That is why validity has a signal of its own, fed by both
    // the queries and the form.
    connect(&queries(), &ScreenQueries::changed, this, &CategoryEditorModel::validityChanged);
    connect(this, &CategoryEditorModel::formChanged, this, &CategoryEditorModel::validityChanged);

    std::vector<ChoiceListModel::Choice> emojis;
    for (const QString& emoji : CategoryDesignOptions::emojis())
        emojis.push_back({emoji, QString(), QString(), emoji, QString(), QString()});
    m_emojiChoices.setChoices(std::move(emojis));
    std::vector<ChoiceListModel::Choice> icons;
    for (const QString& icon : CategoryDesignOptions::icons())
        icons.push_back({icon, icon, icon, QString(), icon, QString()});
    m_iconChoices.setChoices(std::move(icons));
    std::vector<ChoiceListModel::Choice> colors;
    // A colour's swatch is a filled circle of it.
    for (const QString& color : CategoryDesignOptions::colors())
        colors.push_back({color, color, color, QString(), QStringLiteral("circle.fill"), PaletteColors::token(FinanceCategory::color(color))});
    m_colorChoices.setChoices(std::move(colors));
    // Gives the icon, colour and emoji their starting values, since these members have no
    // initialiser, before any record is loaded.
    resetForm();
}

CategoryEditorModel::~CategoryEditorModel() = default;

// The id, the completed component and the attached store each trigger a load, so the order in
// which they arrive does not matter: a load that lacks the store or a valid id just leaves the
// form at its defaults.
void CategoryEditorModel::componentComplete() { loadRecord(); }

void CategoryEditorModel::storeAttached() { loadRecord(); }

void CategoryEditorModel::setCategoryID(const QString& id)
{
    if (id == m_categoryID)
        return;
    m_categoryID = id;
    Q_EMIT categoryIDChanged();
    loadRecord();
}

// Writes the fields directly instead of through the setters, so that loadRecord emits formChanged
// once, after the record's values are in, and not once per field.
void CategoryEditorModel::resetForm()
{
    m_record.reset();
    m_name.clear();
    m_kind = TransactionKind::expense;
    m_usesEmoji = false;
    m_emoji = defaultEmoji;
    m_icon = QStringLiteral("star.fill");
    m_colorName = QStringLiteral("indigo");
}

void CategoryEditorModel::loadRecord()
{
    std::shared_ptr<CustomCategory> record;
    const QUuid id(m_categoryID);
    if (store() && !id.isNull()) {
        FetchDescriptor<CustomCategory> byID;
        byID.predicate.push_back(Condition::equal("id", id));
        byID.limit = 1;
        const auto found = store()->context().fetch(byID);
        if (!found.empty())
            record = found.front();
    }
    // Finding the record that is already loaded keeps what the user has typed since. The
    // comparison is of pointers, not of ids. When no record is found, the form goes back to its
    // defaults.
    if (record == m_record && record)
        return;
    resetForm();
    if (record) {
        m_record = record;
        m_name = record->name();
        // Any stored kind other than "income" is taken as an expense.
        m_kind = record->kindRawValue() == QLatin1String("income") ? TransactionKind::income : TransactionKind::expense;
        // The stored emoji alone decides the mode: a category saved with the emoji off has an
        // empty one and opens with the emoji off again.
        m_usesEmoji = !record->emoji().isEmpty();
        m_emoji = record->emoji();
        m_icon = record->icon();
        m_colorName = record->colorName();
    }
    Q_EMIT formChanged();
}

QString CategoryEditorModel::title() const { return isEditing() ? QCoreApplication::translate("CategoryEditorModel", "Изменить") : QCoreApplication::translate("CategoryEditorModel", "Новая"); }

void CategoryEditorModel::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT formChanged();
}

void CategoryEditorModel::setIncome(bool income)
{
    const TransactionKind kind = income ? TransactionKind::income : TransactionKind::expense;
    // save() does not write the kind to a stored record, so a change accepted here while editing
    // would show in the form and then be lost.
    if (isEditing() || kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT formChanged();
}

void CategoryEditorModel::setUsesEmoji(bool uses)
{
    if (uses == m_usesEmoji)
        return;
    m_usesEmoji = uses;
    Q_EMIT formChanged();
}

void CategoryEditorModel::setEmoji(const QString& emoji)
{
    if (emoji == m_emoji)
        return;
    m_emoji = emoji;
    Q_EMIT formChanged();
}

void CategoryEditorModel::setIcon(const QString& icon)
{
    if (icon == m_icon)
        return;
    m_icon = icon;
    Q_EMIT formChanged();
}

void CategoryEditorModel::setColorName(const QString& name)
{
    if (name == m_colorName)
        return;
    m_colorName = name;
    Q_EMIT formChanged();
}

QString CategoryEditorModel::colorTint() const { return PaletteColors::token(FinanceCategory::color(m_colorName)); }

bool CategoryEditorModel::isDuplicate() const
{
    const QString trimmed = trimmedName();
    // The form's kind plays no part: an expense named like a built-in income category is a
    // duplicate too. A built-in category takes both its stored name and its shown one.
    for (const auto* table : {&FinanceCategory::expenseCategories(), &FinanceCategory::incomeCategories()})
        for (const FinanceCategory& builtIn : *table)
            if (LooseTextMatch::equal(trimmed, builtIn.name) || LooseTextMatch::equal(trimmed, builtIn.shownName()))
                return true;
    if (m_categories) {
        for (const auto& custom : m_categories->results()) {
            // Without this skip a category would be a duplicate of itself, and changing only its
            // icon or the case of its name could not be saved.
            if (m_record && custom->id() == m_record->id())
                continue;
            if (LooseTextMatch::equal(trimmed, custom->name()))
                return true;
        }
    }
    return false;
}

// Cuts by grapheme and not by code unit, so an emoji of several code points, such as the default
// U+2B50 U+FE0F, stays whole, while of two emojis typed in a row only the first is kept.
QString CategoryEditorModel::emojiValue() const { return m_usesEmoji ? Graphemes::first(m_emoji) : QString(); }

QStringList CategoryEditorModel::iconNames() { return CategoryDesignOptions::icons(); }

int CategoryEditorModel::selectedEmojiIndex() const { return indexIn(CategoryDesignOptions::emojis(), m_emoji); }
int CategoryEditorModel::selectedIconIndex() const { return indexIn(CategoryDesignOptions::icons(), m_icon); }
int CategoryEditorModel::selectedColorIndex() const { return indexIn(CategoryDesignOptions::colors(), m_colorName); }

// An index outside the list is ignored, so the -1 of selectedEmojiIndex() has no effect here.
// Choosing does not turn the emoji on; emojiValue() stays empty until usesEmoji is set.
void CategoryEditorModel::chooseEmoji(int index)
{
    if (index >= 0 && index < CategoryDesignOptions::emojis().size())
        setEmoji(CategoryDesignOptions::emojis()[index]);
}

void CategoryEditorModel::chooseIcon(int index)
{
    if (index >= 0 && index < CategoryDesignOptions::icons().size())
        setIcon(CategoryDesignOptions::icons()[index]);
}

void CategoryEditorModel::chooseColor(int index)
{
    if (index >= 0 && index < CategoryDesignOptions::colors().size())
        setColorName(CategoryDesignOptions::colors()[index]);
}

bool CategoryEditorModel::save()
{
    const QString trimmed = trimmedName();
    // Tests the conditions of canSave() again and adds the store, so a call made at the wrong
    // moment returns before anything is written.
    if (!store() || trimmed.isEmpty() || isDuplicate())
        return false;
    const QString emoji = emojiValue();
    const Instant now = ServerAccountStore::localChangeStamp(account());

    // The uses go first because they are found by the record's old name, which setName() below
    // replaces. This also runs for a record deleted meanwhile, so its operations and budgets
    // already carry the new name when the category is made again.
    if (m_record) {
        try {
            carryIntoUses(m_record->name(), trimmed, now);
        } catch (const StoreError& error) {
            // The uses cannot even be read: the category keeps its name rather than lose them.
            qCWarning(uiLog) << "A category keeps its name, its uses cannot be read:" << error.what();
            return false;
        }
    }
    if (m_record && !m_record->isDeleted()) {
        CustomCategory& record = *m_record;
        record.setName(trimmed);
        record.setIcon(m_icon);
        record.setEmoji(emoji);
        record.setColorName(m_colorName);
        // Unlike `now`, this stamp is also derived from the record's previous sync time.
        record.setSyncUpdatedAt(ServerAccountStore::localChangeStamp(account(), record.syncUpdatedAt()));
        return true;
    }

    // A fresh id also for one deleted elsewhere: its old id is deleted on the server.
    const QUuid id = QUuid::createUuid();
    // For a category deleted elsewhere, m_kind still holds the kind loaded from the old record, so
    // the new one keeps it.
    auto created = std::make_shared<CustomCategory>(id, trimmed, m_icon, emoji, m_colorName, m_kind, now, now);
    created->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
    store()->context().insert(created);
    return true;
}

// Operations and budgets hold a copy of the category's name and badge, so they are matched by the
// old name's text. After a rename from "Кафе" to "Еда", the records that said "Кафе" say "Еда". It
// runs even when the name stays the same, because the icon, emoji or colour may have changed. A
// StoreError from here makes save() return false with the category untouched.
void CategoryEditorModel::carryIntoUses(const QString& oldName, const QString& newName, Instant now)
{
    RecordContext& context = store()->context();
    const QString emoji = emojiValue();
    const std::vector<Condition> uses{Condition::equal("categoryName", oldName)};
    // One statement per record type; while saving fails the store keeps these changes pending.
    context.updateAll<FinanceTransaction>(uses, {{"categoryName", sqlValue(newName)},
                                                  {"categoryIcon", sqlValue(m_icon)},
                                                  {"categoryEmoji", sqlValue(emoji)},
                                                  {"categoryColorName", sqlValue(m_colorName)},
                                                  {"syncUpdatedAt", sqlValue(now)}});
    // Budgets take the name, icon and emoji; the colour goes to operations only.
    context.updateAll<MonthlyBudget>(uses, {{"categoryName", sqlValue(newName)},
                                             {"categoryIcon", sqlValue(m_icon)},
                                             {"categoryEmoji", sqlValue(emoji)},
                                             {"syncUpdatedAt", sqlValue(now)}});
}
