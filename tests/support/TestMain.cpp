#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

// Every test program keeps its files in a private folder: parallel programs never share a store,
// preferences or a keychain, and nothing lands in the real home folder.
int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    const QByteArray root = sandbox.path().toUtf8();
    setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);

    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tallisk"));
    QCoreApplication::setApplicationName(QStringLiteral("TalliskWatch"));

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
