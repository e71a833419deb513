/*
 * Reads a month's budgets into a table of limits by category name, lets the keypad change that
 * table, and touches the store only when save() runs. Loading waits for both the store and the
 * component, and happens once per month set. It also takes two snapshots, the opening limits and
 * the ids of the budgets shown, which save() uses to tell what the user changed and what it may
 * delete. Every change of a limit goes through setLimit(), which rebuilds the list of fields.
 */
#include "App/Budgets/BudgetEditorModel.h"

#include "Platform/DeviceLocale.h"
#include "Shared/ServerSync/Account/ServerAccountStore.h"
#include "Utilities/FinanceMonth.h"
#include "Utilities/Money.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <cmath>

namespace {

// NaN compares false with everything, so the sign test alone would let it through.
double storable(double value) { return std::isnan(value) || value < 0 ? 0 : value; }

// Nothing for 0: the field shows its placeholder, so the limits that are set stand out.
QString plainNumber(double value)
{
    // The shortest form adds no padding zeros: 12.5 does not become 12.50. The decimal mark
    // follows the device locale.
    return std::isfinite(value) && value != 0 ? QLocale(DeviceLocale::current()).toString(value, 'f', QLocale::FloatingPointShortest)
                                              : QString();
}

} // namespace

BudgetEditorModel::BudgetEditorModel(QObject* parent)
    : ScreenModel(parent),
      m_customCategories(queries().fetch(FetchDescriptor<CustomCategory>{{}, {SortKey{"createdAt", true}}}))
{
    // A change in the queries rebuilds the fields but does not reload the limits, so values typed
    // and not yet saved survive it.
    connect(&queries(), &ScreenQueries::changed, this, &BudgetEditorModel::updateFields);
    m_keypad.setAccepting([this] { return !m_editingName.isEmpty(); });
    connect(&m_keypad, &Keypad::typed, this, &BudgetEditorModel::typed);
}

BudgetEditorModel::~BudgetEditorModel() = default;

// The store may be attached before or after this point; whichever comes second does the loading.
// Until then a month start can be set without loading.
void BudgetEditorModel::componentComplete()
{
    m_complete = true;
    load();
}

void BudgetEditorModel::storeAttached()
{
    if (m_complete)
        load();
}

QDateTime BudgetEditorModel::monthStart() const
{
    // Microseconds are cut to milliseconds, the finest step QDateTime holds. UTC labels the
    // instant and does not move it.
    return QDateTime::fromMSecsSinceEpoch(Instants::toMicros(month().start) / 1000, QTimeZone::utc());
}

void BudgetEditorModel::setMonthStart(const QDateTime& start)
{
    // An invalid date clears the month start, and month() then falls back to the current month.
    const std::optional<Instant> instant =
        start.isValid() ? std::optional<Instant>(Instants::fromMillis(start.toMSecsSinceEpoch())) : std::nullopt;
    // Setting the same start again must stop here, since a reload would discard limits typed but
    // not saved.
    if (instant == m_monthStart)
        return;
    m_monthStart = instant;
    Q_EMIT monthStartChanged();
    // Another month has other budgets.
    m_loaded = false;
    // With no store yet, load() returns leaving m_loaded false, so storeAttached() can still load
    // this month.
    if (m_complete)
        load();
}

DateInterval BudgetEditorModel::month() const
{
    const DateInterval current = FinanceMonth::monthInterval(m_monthStart.value_or(Clock::now()));
    // Without a calendar month the budgets screen's 30 days start at its own now, which is the start given.
    return m_monthStart ? DateInterval{*m_monthStart, current.end} : current;
}

std::vector<std::shared_ptr<MonthlyBudget>> BudgetEditorModel::monthBudgets() const
{
    if (!store())
        return {};
    return FinanceMonth::budgetsIn(store()->context().fetch(FetchDescriptor<MonthlyBudget>{}), month());
}

std::vector<FinanceCategory> BudgetEditorModel::categories(const std::vector<std::shared_ptr<CustomCategory>>& custom)
{
    std::vector<FinanceCategory> listed;
    QSet<QString> names;
    // The first category with a name wins, so a custom category named like a built-in one is
    // dropped and the built-in emoji and colour stay.
    const auto add = [&](FinanceCategory category) {
        if (!names.contains(category.name)) {
            names.insert(category.name);
            listed.push_back(std::move(category));
        }
    };
    for (const FinanceCategory& category : FinanceCategory::expenseCategories())
        add(category);
    // Only the exact kind "income" is left out; a custom category with any other kind value is
    // listed as an expense.
    for (const auto& category : custom)
        if (category->kindRawValue() != QLatin1String("income"))
            add(category->financeCategory());
    return listed;
}

// An empty list gives null, which save() takes as no budget to update. The strict comparison keeps
// the earlier budget on a tie.
std::shared_ptr<MonthlyBudget> BudgetEditorModel::kept(const std::vector<std::shared_ptr<MonthlyBudget>>& sameName)
{
    std::shared_ptr<MonthlyBudget> latest;
    for (const auto& budget : sameName)
        if (!latest || budget->syncUpdatedAt() > latest->syncUpdatedAt())
            latest = budget;
    return latest;
}

void BudgetEditorModel::load()
{
    if (m_loaded || !store())
        return;
    m_loaded = true;
    m_limits.clear();
    m_budgetCounts.clear();
    m_shown.clear();
    QHash<QString, std::vector<std::shared_ptr<MonthlyBudget>>> byName;
    for (const auto& budget : monthBudgets()) {
        byName[budget->categoryName()].push_back(budget);
        m_shown.insert(budget->id());
    }
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        // Each list in byName holds at least one budget, so kept() cannot return null here.
        m_limits.insert(it.key(), storable(kept(it.value())->limit()));
        m_budgetCounts.insert(it.key(), int(it.value().size()));
    }
    // Taken after storable() has cleaned the values, so a bad stored limit does not look like a
    // change made by the user.
    m_openingLimits = m_limits;
    updateFields();
}

void BudgetEditorModel::updateFields()
{
    // Used when the query handle is empty; the list then has just the built-in expense categories.
    static const std::vector<std::shared_ptr<CustomCategory>> none;
    std::vector<BudgetLimitListModel::Field> fields;
    for (const FinanceCategory& category : categories(m_customCategories ? m_customCategories->results() : none)) {
        // A count of 1 is passed on as 0 and a count of 3 as 3, so the row carries a number only
        // when there is something to merge.
        const int count = m_budgetCounts.value(category.name, 0);
        fields.push_back({category.name, category.emoji, category.icon, PaletteColors::token(FinanceCategory::color(category.colorName)),
                          plainNumber(limit(category.name)), count > 1 ? count : 0, category.shownName()});
    }
    m_fields.setFields(std::move(fields));
}

double BudgetEditorModel::limit(const QString& name) const { return m_limits.value(name, 0); }

void BudgetEditorModel::setLimit(const QString& name, double value)
{
    m_limits.insert(name, storable(value));
    updateFields();
}

// An empty name ends editing, because the keypad accepts keys only while a name is set.
void BudgetEditorModel::beginEditing(const QString& name)
{
    m_editingName = name;
    m_keypad.entry().show(limit(name));
    Q_EMIT editingChanged();
}

// Each key press updates the limit at once, not when editing ends. The second signal is needed
// because editingText reads the keypad's entry.
void BudgetEditorModel::typed()
{
    setLimit(m_editingName, m_keypad.entry().value());
    Q_EMIT editingChanged();
}

// The journal entry is written before the budget is removed. A null account counts as a failed
// write, so nothing is deleted without one.
bool BudgetEditorModel::removeJournaled(const std::shared_ptr<MonthlyBudget>& budget)
{
    // Without its journal entry the deletion would never reach the server: the budget stays.
    if (!account() || !account()->deletionJournal().add(QStringLiteral("budget"), budget->wireID(),
                                                                  ServerAccountStore::localChangeStamp(account(), budget->syncUpdatedAt()))) {
        // A later failure in the same save overwrites this text, so the message names the last
        // budget that could not be deleted.
        m_problem = QCoreApplication::translate("BudgetEditorModel", "Лимит «%1» не удалён: не удалось записать журнал удалений.").arg(budget->categoryName());
        return false;
    }
    store()->context().remove(budget);
    return true;
}

// Goes through the listed categories, so a budget whose category is not listed is left alone. The
// opening limits stay as they were after a save, so a second attempt sees the same changes and
// works on what the first one left.
bool BudgetEditorModel::save()
{
    if (!store())
        return false;
    const QString previousProblem = m_problem;
    m_problem.clear();
    const Instant now = ServerAccountStore::localChangeStamp(account());
    // The month's budgets as they are now, which a sync may have changed since the editor opened.
    const std::vector<std::shared_ptr<MonthlyBudget>> budgets = monthBudgets();
    bool complete = true;
    static const std::vector<std::shared_ptr<CustomCategory>> none;
    for (const FinanceCategory& category : categories(m_customCategories ? m_customCategories->results() : none)) {
        const qint64 cents = Money::cents(limit(category.name));
        // Compared in whole cents: an opening limit of 10 and a value of 10.001 both give 1000,
        // which is no change.
        const bool changed = cents != Money::cents(m_openingLimits.value(category.name, 0));
        // Untouched, and no duplicates shown to merge: nothing the user asked for.
        if (!changed && m_budgetCounts.value(category.name, 0) < 2)
            continue;
        const double value = static_cast<double>(cents) / 100.0;
        std::vector<std::shared_ptr<MonthlyBudget>> sameName;
        std::copy_if(budgets.begin(), budgets.end(), std::back_inserter(sameName),
                     [&](const auto& budget) { return budget->categoryName() == category.name; });
        // A limit of 0 leaves nothing to keep, so every budget of that name the editor showed is
        // deleted below.
        const std::shared_ptr<MonthlyBudget> stays = value > 0 ? kept(sameName) : nullptr;
        // removeJournaled() stands first in the condition so that it still runs after an earlier
        // failure; the other order would skip the remaining deletions.
        for (const auto& budget : sameName)
            if (budget != stays && m_shown.contains(budget->id()))
                complete = removeJournaled(budget) && complete;
        // Duplicates are merged even for an untouched limit. With two budgets of one name stamped
        // 5 and 9, the one stamped 9 stays with its own limit and the other is deleted.
        if (!changed)
            continue;
        if (stays) {
            // An unchanged limit keeps its time stamp: stamping it would only send it again.
            if (stays->limit() != value) {
                stays->setLimit(value);
                stays->setSyncUpdatedAt(ServerAccountStore::localChangeStamp(account(), stays->syncUpdatedAt()));
            }
        } else if (value > 0) {
            // Reached only for a changed, positive limit when no budget of that name is in the
            // month, including one a sync may have brought.
            const QUuid id = QUuid::createUuid();
            auto created = std::make_shared<MonthlyBudget>(id, category.name, category.icon, category.emoji, value,
                                                           m_monthStart.value_or(month().start), now);
            // The sync ID is the same UUID as the record's id, in lower case without braces.
            created->setSyncID(id.toString(QUuid::WithoutBraces).toLower());
            store()->context().insert(created);
        }
    }
    // Compared with the old text, so clearing it and failing again in the same way emits nothing.
    if (m_problem != previousProblem)
        Q_EMIT problemChanged();
    return complete;
}
