#pragma once

#include "App/ChoiceListModel.h"
#include "App/ScreenModel.h"
#include "Models/CustomCategory.h"
#include "Platform/RecordStore/LiveQuery.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The user's own categories, oldest first, and their deletion together with their budgets.
class CategoriesModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // One row per category: key its id, text its name, with its badge (emoji, symbol, colour token).
    Q_PROPERTY(ChoiceListModel* categories READ categoryModel CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY categoriesChanged)

public:
    explicit CategoriesModel(QObject* parent = nullptr);
    ~CategoriesModel() override;

    ChoiceListModel* categoryModel() { return &m_rows; }
    bool isEmpty() const { return m_rows.count() == 0; }

    // Journals and deletes every budget of any month with the category's exact name, then the
    // category. Operations keep their own copy of its name and badge. False when the category is not
    // there, or a journal entry could not be stored: what was not journaled is kept.
    Q_INVOKABLE bool deleteCategory(const QString& id);

Q_SIGNALS:
    void categoriesChanged();

private:
    void updateRows();

    ScreenQueries::Handle<LiveQuery<CustomCategory>> m_categories;
    ChoiceListModel m_rows;
};
