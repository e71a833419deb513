/*
 * Keeps a list of rows in step with a live query of categories and deletes one category together
 * with the budgets that carry its name. Each change signal of the screen's queries rebuilds the
 * full list. A deletion runs in two passes, journal entries first and record removals after; when
 * the first pass fails, a problem text tied to the row says so.
 */
#include "App/Categories/CategoriesModel.h"

#include "Models/MonthlyBudget.h"
#include "Shared/ServerSync/Journal/SyncDeletionStore.h"
#include "Views/Components/PaletteColors.h"

#include <QCoreApplication>

CategoriesModel::CategoriesModel(QObject* parent)
    : ScreenModel(parent), m_categories(queries().fetch(FetchDescriptor<CustomCategory>{{}, {SortKey{"createdAt", true}}}))
{
    connect(&queries(), &ScreenQueries::changed, this, &CategoriesModel::updateRows);
}

CategoriesModel::~CategoriesModel() = default;

void CategoriesModel::updateRows()
{
    std::vector<ChoiceListModel::Choice> rows;
    if (m_categories) {
        rows.reserve(m_categories->results().size());
        for (const auto& category : m_categories->results())
            rows.push_back({category->id().toString(QUuid::WithoutBraces), category->name(), category->name(), category->emoji(),
                            category->icon(), PaletteColors::token(FinanceCategory::color(category->colorName()))});
    }
    m_rows.setChoices(std::move(rows));
    Q_EMIT categoriesChanged();
}

void CategoriesModel::setProblem(const QString& key, const QString& problem)
{
    // Both parts are compared: the same text on another row still has to notify, while a repeated
    // failure on the same row does not.
    if (key == m_problemKey && problem == m_problem)
        return;
    m_problemKey = key;
    m_problem = problem;
    Q_EMIT problemChanged();
}

bool CategoriesModel::deleteCategory(const QString& id)
{
    const QUuid uuid(id);
    // QUuid turns malformed text into a null id. This return, like the one for a category not
    // found, leaves an earlier problem text as it was.
    if (!store() || uuid.isNull())
        return false;
    RecordContext& context = store()->context();
    FetchDescriptor<CustomCategory> byID;
    byID.predicate.push_back(Condition::equal("id", uuid));
    byID.limit = 1;
    const auto found = context.fetch(byID);
    if (found.empty())
        return false;
    const std::shared_ptr<CustomCategory>& category = found.front();
    FetchDescriptor<MonthlyBudget> byName;
    byName.predicate.push_back(Condition::equal("categoryName", category->name()));
    const auto budgets = context.fetch(byName);

    // Every entry before any deletion: a half-deleted category would keep the category and lose
    // some of its limits, and the server would hear only of those.
    const Instant now = ServerAccountStore::localChangeStamp(account(), category->syncUpdatedAt());
    // What this call has journaled so far, so that a failure takes back exactly these entries,
    // with the same `now` they were added with.
    std::vector<std::pair<QString, QString>> written;
    const auto journaled = [&](const QString& entity, const QString& recordID) {
        if (!account() || !account()->deletionJournal().add(entity, recordID, now))
            return false;
        written.emplace_back(entity, recordID);
        return true;
    };
    // The && stops at the first failure: with three budgets and the second entry failing, the
    // third budget and the category are not tried, and `written` holds one entry to take back.
    bool complete = true;
    for (const auto& budget : budgets)
        complete = complete && journaled(QStringLiteral("budget"), budget->wireID());
    complete = complete && journaled(QStringLiteral("category"), category->wireID());
    // Without an account nothing was journaled, so `written` is empty and the loop below does not
    // reach the null account.
    if (!complete) {
        // Entries for records that stay would delete them on the server at the next sync.
        for (const auto& [entity, recordID] : written)
            account()->deletionJournal().remove(entity, recordID, now);
        // Shown under the category's row: short enough for the round face.
        setProblem(uuid.toString(QUuid::WithoutBraces), QCoreApplication::translate("CategoriesModel", "Не удалено: журнал удалений не записан."));
        return false;
    }
    for (const auto& budget : budgets)
        context.remove(budget);
    context.remove(category);
    // Clears the text of an earlier failed attempt, whichever row it was shown on.
    setProblem(QString(), QString());
    return true;
}
