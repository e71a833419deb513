#pragma once

#include "App/ScreenKit/ChoiceListModel.h"
#include "App/ScreenKit/ScreenModel.h"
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
    // Why the last deletion did not happen, and the key of the row it was tried on; empty after one
    // that did.
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    Q_PROPERTY(QString problemKey READ problemKey NOTIFY problemChanged)

public:
    explicit CategoriesModel(QObject* parent = nullptr);
    ~CategoriesModel() override;

    ChoiceListModel* categoryModel() { return &m_rows; }
    bool isEmpty() const { return m_rows.count() == 0; }
    const QString& problem() const { return m_problem; }
    const QString& problemKey() const { return m_problemKey; }

    // Journals every budget of any month with the category's exact name, then the category, and
    // only once all entries are stored deletes them all. Operations keep their own copy of its name
    // and badge. False when the category is not there, or when an entry could not be stored: then
    // nothing is deleted, the entries already written are taken back, and `problem` says so.
    Q_INVOKABLE bool deleteCategory(const QString& id);

Q_SIGNALS:
    void categoriesChanged();
    void problemChanged();

private:
    void updateRows();
    void setProblem(const QString& key, const QString& problem);

    ScreenQueries::Handle<LiveQuery<CustomCategory>> m_categories;
    ChoiceListModel m_rows;
    QString m_problem;
    QString m_problemKey;
};
