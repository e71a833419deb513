#include "App/Runtime/AppSetup.h"
#include "tests/support/TestSandbox.h"

#include <QGuiApplication>
#include <QQuickStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

TALLISK_IMPORT_QML_MODULES

// The screens' tests: a GUI application on the offscreen platform, with every file in a private folder.
int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterTestSandbox(sandbox.path().toUtf8());
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
