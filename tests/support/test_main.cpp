// Test entry shared by the test executables: GoogleTest on top of a QGuiApplication
// (offscreen unless told otherwise), with local time pinned to UTC so file and
// directory names computed from times are the same on every machine. The cache
// directory (where the camera stages recordings) is a temporary one per run, so no
// test touches a recording of the user's.

#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char **argv)
{
    setenv("TZ", "UTC", 1);
    tzset();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication::setApplicationName(QStringLiteral("VidoraTest"));
    QGuiApplication::setOrganizationName(QStringLiteral("VidoraTest"));
    QTemporaryDir cache;
    if (cache.isValid())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path() + QStringLiteral("/cache")));
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
