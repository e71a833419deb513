#include "App/ChoiceListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Choice = ChoiceListModel::Choice;

TEST(ChoiceListModel, ChangesInPlaceWhenTheNumberStaysAndResetsOtherwise)
{
    ChoiceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("b"), QStringLiteral("Карта")}});
    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("b"), QStringLiteral("Карта")}});
    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("c"), QStringLiteral("Вклад")}});

    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("Вклад"));
    EXPECT_EQ(model.roleNames().size(), 1);
}

} // namespace
