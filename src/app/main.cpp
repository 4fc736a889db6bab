#include "core/catalogue/StartupPaths.h"
#include "ui/kit/Translation.h"
#include "ui/main/frmMain.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setOrganizationName(QStringLiteral("Orvandel"));
    // Ties the windows to the installed desktop entry and its icon (the
    // task bar's icon on Wayland comes from the entry).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvandel.Orvandel"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.orvandel.Orvandel")));

    // Installed before anything is built or said, so that even a refused
    // command line speaks the user's language.
    QTranslator programTranslator;
    if (orvandel::loadProgramTranslation(programTranslator, QLocale()))
        QApplication::installTranslator(&programTranslator);
    QTranslator qtTranslator;
    if (orvandel::loadQtTranslation(qtTranslator, QLocale()))
        QApplication::installTranslator(&qtTranslator);

    // argv itself, as QApplication left it without its own options: a path
    // must reach the file system with the bytes the user gave.
    const orvandel::StartupPaths paths = orvandel::resolveStartupPaths(
        orvandel::nativeArguments(argc, argv), QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!paths.error.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral(" "), paths.error);
        return 2;
    }

    QSettings settings;
    orvandel::frmMain window(
        {.archivePath = paths.archivePath, .templatePath = paths.templatePath, .settings = &settings});
    if (paths.minimized)
        window.showMinimized();
    if (!paths.addPath.isEmpty())
        window.addGivenPathWhenShown(paths.addPath);
    return QApplication::exec();
}
