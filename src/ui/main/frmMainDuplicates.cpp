// File > Find Duplicates...: the catalogue's duplicate files in a window of
// their own, wired to the tree so that a chosen copy is revealed.

#include "ui/main/frmMain.h"
#include "core/search/Duplicates.h"
#include "ui/dialogs/DuplicatesWindow.h"

#include <QCoreApplication>
#include <QLabel>

#include <chrono>
#include <future>

namespace orvandel {

void frmMain::findDuplicates()
{
    if (isBusy() || !m_conn)
        return;
    DuplicateRun run;
    {
        const BusyScope busy(m_busyState);
        m_statusLine->setText(tr("Finding duplicate files..."));
        // A large catalogue takes seconds: the groups are found over a
        // connection of their own on another thread while the window paints.
        auto groups = std::async(std::launch::async, [path = archivePath] {
            QString error;
            const auto connection = Catalogue::open(path, &error);
            return connection ? orvandel::findDuplicates(connection.get()) : DuplicateRun{};
        });
        while (groups.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        run = groups.get();
    }
    if (!run.searched) {
        m_statusLine->setText(QCoreApplication::translate("SearchRun", kSearchFailed));
        return;
    }
    const int groups = static_cast<int>(run.groups.size());
    m_statusLine->setText(groups == 1 ? tr("Found 1 group of duplicate files")
                                      : tr("Found %n groups of duplicate files", nullptr, groups));
    if (!m_duplicatesWindow) {
        m_duplicatesWindow = new DuplicatesWindow(this);
        connect(m_duplicatesWindow, &DuplicatesWindow::copyChosen, this,
                [this](const QString& key, const QString& tag) { revealEntry(key, tag); });
    }
    m_duplicatesWindow->setGroups(std::move(run.groups));
    m_duplicatesWindow->show();
    m_duplicatesWindow->raise();
    m_duplicatesWindow->activateWindow();
}

} // namespace orvandel
