// Test entry shared by the test executables: GoogleTest on top of a QGuiApplication
// (offscreen unless told otherwise), with local time pinned to UTC so file and
// directory names computed from times are the same on every machine.

#include <QGuiApplication>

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
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
