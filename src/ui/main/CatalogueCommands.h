#pragma once

#include <QObject>

#include <functional>
#include <thread>

class QAction;

namespace orvandel {

class Catalogue;
class frmMain;

// The commands that take the catalogue elsewhere, bring another one in or
// show it at a glance: File > Export..., Import Catalogue... and Catalogue
// Overview..., and the disk pop-up's Disk Overview.... Created by the main
// window as its child; adds its entries to the window's File menu after
// Add Disk Image... and to the end of the disk pop-up.
class CatalogueCommands : public QObject {
    Q_OBJECT
public:
    explicit CatalogueCommands(frmMain& window);
    // Waits for a disk overview still being read.
    ~CatalogueCommands() override;

    QAction* exportAction() const { return m_export; }
    QAction* importAction() const { return m_import; }
    QAction* catalogueOverviewAction() const { return m_catalogueOverview; }
    QAction* diskOverviewAction() const { return m_diskOverview; }

    // Asks what to export and where, then writes the file (whole or not at
    // all) on the reader thread and says on the status line where it went,
    // or in a message why not.
    void exportCatalogue();
    // Asks for another catalogue file and copies in its disks that are not
    // here yet; reports the disks added and those skipped.
    void importCatalogue();
    // The disk pop-up's Disk Overview... for the disk the pop-up was opened
    // on, and File > Catalogue Overview...; each opens its own window. The
    // rows are read on a thread of their own with a connection of its own,
    // so the window stays responsive while a large catalogue is read; the
    // overview opens when they are in.
    void showDiskOverview();
    void showCatalogueOverview();
    // Shows the entry in the tree, loading its disk's tree first when needed.
    void reveal(const QString& cdid, const QString& fullPath);
    // The window is closing: waits for a read still running (its connection
    // closes with it) and shows nothing of it; no new one starts.
    void stop();

private:
    // Runs read on a thread of its own with a catalogue connection of its
    // own, then show on the window's thread; when read fails, the message it
    // left is shown. One at a time: a request while one runs is ignored.
    void readInBackground(const QString& status, std::function<bool(Catalogue&, QString*)> read,
                          std::function<void()> show);

    frmMain& m_window;
    QAction* m_export = nullptr;
    QAction* m_import = nullptr;
    QAction* m_catalogueOverview = nullptr;
    QAction* m_diskOverview = nullptr;
    std::thread m_overviewReader;
    bool m_working = false;
    bool m_stopped = false;
};

} // namespace orvandel
