#include "tests/ui/AppWindowFixture.h"

#include <QDir>

#include <tuple>

// Every screen file of the app, opened on both watch faces: not one QML warning.
namespace {

QStringList screenFiles()
{
    const QStringList files = QDir(QStringLiteral(":/TalliskWatch/Screens")).entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name);
    return files;
}

class ScreenLoadUi : public AppWindowTest, public ::testing::WithParamInterface<std::tuple<QString, WatchShape>> {};

TEST(ScreenFiles, TheTableCoversTheScreensFolder)
{
    EXPECT_GE(screenFiles().size(), 10);
    EXPECT_TRUE(screenFiles().contains(QStringLiteral("WatchHomeView.qml")));
}

TEST_P(ScreenLoadUi, OpensWithoutAQmlWarning)
{
    const auto& [file, shape] = GetParam();
    QmlWarnings warnings;
    // The root view is what the window itself loads.
    show(shape);
    if (file != QLatin1String("WatchRootView.qml")) {
        const QUrl url(QStringLiteral("qrc:/TalliskWatch/Screens/") + file);
        // The form opens as a sheet, as the app opens it; every other screen is pushed.
        const char* how = file == QLatin1String("WatchAddTransactionView.qml") || file == QLatin1String("WatchBudgetEditor.qml") ? "presentSheet" : "push";
        QMetaObject::invokeMethod(find(QStringLiteral("navigation")), how, Q_ARG(QVariant, url), Q_ARG(QVariant, QVariantMap()));
        waitForStacks();
        settle(200);
        const QString name = file.chopped(4);
        // Shown, or under a page it opened at once (the form under its keypad).
        EXPECT_TRUE(waitFor([&] { return find(name) != nullptr; })) << name.toStdString() << " is not there";
    }
    settle(100);

    EXPECT_TRUE(warnings.all().isEmpty()) << warnings.all().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenLoadUi, ::testing::Combine(::testing::ValuesIn(screenFiles()), ::testing::Values(kRectangular, kRound)),
    [](const auto& info) {
        return std::get<0>(info.param).chopped(4).toStdString() + "_" + std::get<1>(info.param).name;
    });

} // namespace
