#include "ScratchEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Qt's offscreen screen is 800 x 800 pixels, smaller than the desktop the
// main window is designed for, and the window fits itself to its screen.
// The tests draw on a desktop-sized one instead, unless they ask for a
// platform of their own. A test program may still magnify it with
// QT_SCALE_FACTOR (1600 x 1200 at 200 % is 800 x 600).
void useDesktopSizedOffscreenScreen()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return;
    QFile config(QDir::temp().filePath(QStringLiteral("offscreen-screen.json")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1600, "height": 1200,
                                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

} // namespace

int main(int argc, char* argv[])
{
    // Windows remember things (column widths, options) in the user's
    // settings; each test process keeps its own.
    ScratchEnvironment scratch;
    // Widgets need a platform; without a display the tests draw offscreen.
    useDesktopSizedOffscreenScreen();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
