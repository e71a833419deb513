/*
 * Checks how ChoiceListModel announces a new set of choices and what its roles return.
 * setChoices() is called with equal, changed and differently sized lists while signal spies count
 * the resets and in-place changes.
 */
#include "App/ScreenKit/ChoiceListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(ChoiceListModel, ChangesInPlaceWhenTheNumberStaysAndResetsOtherwise)
{
    ChoiceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("b"), QStringLiteral("Карта")}});
    // The first call goes from no rows to two and resets the model. This one brings the same
    // content and must stay silent, while the next keeps two rows but changes the second, which
    // gives the single dataChanged.
    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("b"), QStringLiteral("Карта")}});
    model.setChoices({{QStringLiteral("a"), QStringLiteral("Наличные")}, {QStringLiteral("c"), QStringLiteral("Вклад")}});

    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(model.count(), 2);
    EXPECT_EQ(model.data(model.index(1)).toString(), QStringLiteral("Вклад"));
    EXPECT_EQ(model.roleNames().value(Qt::DisplayRole), QByteArrayLiteral("display"));
}

TEST(ChoiceListModel, ACategoryOptionCarriesItsBadge)
{
    ChoiceListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    model.setChoices({{QStringLiteral("Кофе"), QStringLiteral("☕️ Кофе"), QStringLiteral("Кофе"), QStringLiteral("☕️"),
                       QStringLiteral("cup.and.saucer.fill"), QStringLiteral("orange")},
                      {QStringLiteral("a"), QStringLiteral("Наличные")}});

    // Looks roles up by name, as QML does. The first option's text and name differ, so reading the
    // wrong role for its name would show.
    const auto role = [&](const char* name) { return model.roleNames().key(QByteArray(name)); };
    EXPECT_EQ(model.data(model.index(0), role("name")).toString(), QStringLiteral("Кофе"));
    EXPECT_EQ(model.data(model.index(0), role("emoji")).toString(), QStringLiteral("☕️"));
    EXPECT_EQ(model.data(model.index(0), role("symbol")).toString(), QStringLiteral("cup.and.saucer.fill"));
    EXPECT_EQ(model.data(model.index(0), role("tint")).toString(), QStringLiteral("orange"));
    // An option without a name of its own is named by its text.
    EXPECT_EQ(model.data(model.index(1), role("name")).toString(), QStringLiteral("Наличные"));
}

} // namespace
