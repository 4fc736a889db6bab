#include "app/StartupPaths.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvandel"));
    QApplication::setOrganizationName(QStringLiteral("Orvandel"));

    const orvandel::StartupPaths paths = orvandel::resolveStartupPaths(
        QApplication::arguments(), QApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    if (!paths.error.isEmpty()) {
        QMessageBox::critical(nullptr, QStringLiteral(" "), paths.error);
        return 2;
    }

    orvandel::frmMain window({.archivePath = paths.archivePath, .templatePath = paths.templatePath});
    if (paths.minimized)
        window.showMinimized();
    return QApplication::exec();
}
