/*
 * Mirrors a live query of categories into list rows and deletes a category with its budgets. Each
 * change signal of the queries rebuilds all rows. A deletion goes record by record, budgets first,
 * and stores the journal entry of each before removing it.
 */
#include "App/CategoriesModel.h"

#include "Models/MonthlyBudget.h"
#include "Shared/ServerSync/SyncDeletionStore.h"
#include "Views/Components/PaletteColors.h"

CategoriesModel::CategoriesModel(QObject* parent)
    : ScreenModel(parent), m_categories(queries().fetch(FetchDescriptor<CustomCategory>{{}, {SortKey{"createdAt", true}}}))
{
    connect(&queries(), &ScreenQueries::changed, this, &CategoriesModel::updateRows);
}

CategoriesModel::~CategoriesModel() = default;

void CategoriesModel::updateRows()
{
    // Without a query the rows stay empty, which clears the list instead of keeping old entries.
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

bool CategoriesModel::deleteCategory(const QString& id)
{
    const QUuid uuid(id);
    // The account is needed as well as the store, because it owns the deletion journal used below.
    if (!store() || !account() || uuid.isNull())
        return false;
    RecordContext& context = store()->context();
    FetchDescriptor<CustomCategory> byID;
    byID.predicate.push_back(Condition::equal("id", uuid));
    byID.limit = 1;
    const auto found = context.fetch(byID);
    if (found.empty())
        return false;
    const std::shared_ptr<CustomCategory>& category = found.front();
    SyncDeletionStore& journal = account()->deletionJournal();

    FetchDescriptor<MonthlyBudget> budgets;
    budgets.predicate.push_back(Condition::equal("categoryName", category->name()));
    // A journal entry that cannot be stored ends the deletion with this budget, the later ones and
    // the category still in place. As the category and its name remain, another call with the same
    // id finds the remaining budgets again.
    for (const auto& budget : context.fetch(budgets)) {
        if (!journal.add(QStringLiteral("budget"), budget->wireID(), Clock::now()))
            return false;
        context.remove(budget);
    }
    if (!journal.add(QStringLiteral("category"), category->wireID(), Clock::now()))
        return false;
    context.remove(category);
    return true;
}
