#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program keeps its files in a private folder.
int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    enterTestSandbox(sandbox.path().toUtf8());

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
