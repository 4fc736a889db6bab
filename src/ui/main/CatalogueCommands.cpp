/*
 * Adds export, import and overview commands to the main window's menus and runs them against the
 * window's catalogue. Import merges on the window's thread under a wait cursor. Export and both
 * overviews go through readInBackground, which opens a second catalogue connection on a worker
 * thread, runs a read step there, then runs a show step back on the window's thread. m_working
 * allows one such read at a time, and m_stopped, set by stop, makes later requests and pending
 * results do nothing. The overview windows' reveal requests lead back to reveal, which selects an
 * entry in the disk tree.
 */
#include "ui/main/CatalogueCommands.h"

#include "core/export/CatalogueMerge.h"
#include "core/search/SearchTerm.h"
#include "ui/dialogs/ExportDialog.h"
#include "ui/dialogs/OverviewWindow.h"
#include "ui/kit/Prompter.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>

namespace orvandel {

namespace {

// The disk the user is at: the one holding the tree's current node.
QTreeWidgetItem* selectedDisk(const DiskTree& tree)
{
    // Climbs from the current node to its top-level ancestor, so an entry node yields its disk and
    // a disk node is returned as is; with no current node the result is null.
    QTreeWidgetItem* node = tree.currentItem();
    while (node && node->parent())
        node = node->parent();
    return node;
}

// Holds the application's wait cursor for its own lifetime, so the cursor is restored on every way
// out of the enclosing scope.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

CatalogueCommands::CatalogueCommands(frmMain& window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("catalogueCommands"));
    QMenu* menu = window.fileMenu();
    QAction* before = menu->findChild<QAction*>(QStringLiteral("mnuLine1"));
    // Only an action still listed in the menu can serve as the insertion point; with none,
    // insertAction with null appends the new entries at the end of the menu.
    if (!before || !menu->actions().contains(before))
        before = nullptr;
    m_export = new QAction(tr("Export..."), menu);
    m_export->setObjectName(QStringLiteral("mnuExport"));
    m_import = new QAction(tr("Import Catalogue..."), menu);
    m_import->setObjectName(QStringLiteral("mnuImportCatalogue"));
    // Export and Import Catalogue, then Catalogue Overview below, each go just before the anchor,
    // so they keep this order.
    menu->insertAction(before, m_export);
    menu->insertAction(before, m_import);
    m_catalogueOverview = new QAction(tr("Catalogue Overview..."), menu);
    m_catalogueOverview->setObjectName(QStringLiteral("mnuCatalogueOverview"));
    menu->insertAction(before, m_catalogueOverview);
    m_diskOverview = window.diskMenu()->addAction(tr("Disk Overview..."));
    m_diskOverview->setObjectName(QStringLiteral("mnuDiskOverview"));
    connect(m_catalogueOverview, &QAction::triggered, this, &CatalogueCommands::showCatalogueOverview);
    connect(m_diskOverview, &QAction::triggered, this, &CatalogueCommands::showDiskOverview);
    connect(m_export, &QAction::triggered, this, &CatalogueCommands::exportCatalogue);
    connect(m_import, &QAction::triggered, this, &CatalogueCommands::importCatalogue);
}

void CatalogueCommands::exportCatalogue()
{
    // Ignored while no catalogue is open, while the window is busy, or while a background read
    // from an earlier export or overview still runs.
    if (!m_window.conn() || m_window.isBusy() || m_working)
        return;
    QString cdid;
    QString diskName;
    // With no disk selected, cdid and diskName stay empty for the dialog.
    if (QTreeWidgetItem* disk = selectedDisk(*m_window.diskTree())) {
        cdid = DiskTree::key(disk);
        diskName = disk->text(0);
    }
    const QString term = cleanSearchTerm(m_window.searchBox()->text());
    // The search box's term is offered to the dialog only when it is still searchable after
    // cleaning; otherwise an empty string goes in.
    ExportDialog dialog(cdid, diskName, isSearchableTerm(term) ? term : QString(), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const ExportOptions options = dialog.options();
    const QString suffix = exportSuffix(options.format);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The proposed file is catalogue.<suffix> in the documents folder; for a suffix x the filter
    // reads "X files (*.x);;All files (*)". An empty path means the user cancelled.
    const QString path = m_window.prompter().askSaveFileAt(
        &m_window, tr("Export"), tr("%1 files (*.%2);;All files (*)").arg(suffix.toUpper(), suffix),
        QDir(folder).filePath(QStringLiteral("catalogue.") + suffix));
    if (path.isEmpty())
        return;

    const ExportScope scope = dialog.scope();
    readInBackground(
        tr("Exporting..."),
        [scope, options, path](Catalogue& own, QString* error) {
            // Runs on the reader thread against its own connection; scope, options and path are
            // held by value in the lambda, so the dialog is not touched there. A failed result's
            // message becomes the error that is shown.
            const ExportResult result = exportToFile(own, scope, options, path);
            if (!result.ok)
                *error = result.message;
            return result.ok;
        },
        [this, path] {
            m_window.statusLine()->setText(tr("Exported to %1").arg(QDir::toNativeSeparators(path)));
        });
}

void CatalogueCommands::importCatalogue()
{
    Catalogue* catalogue = m_window.conn();
    if (!catalogue || m_window.isBusy())
        return;
    const QString path = m_window.prompter().askOpenFile(&m_window, tr("Import Catalogue"),
                                                         tr("Catalogues (*.mdb);;All files (*)"));
    if (path.isEmpty())
        return;

    MergeResult result;
    {
        // The merge uses the window's own connection on the window's thread; the block ends the
        // wait cursor before any message box can appear.
        WaitCursor wait;
        result = mergeCatalogue(*catalogue, path);
    }
    // The tree is rebuilt only when disks were added, and the search is repeated only if the box
    // holds a searchable term.
    if (!result.added.empty()) {
        m_window.refreshDisks();
        // New disks can hold entries the results should list.
        if (isSearchableTerm(cleanSearchTerm(m_window.searchBox()->text())))
            m_window.find();
    }

    QStringList lines;
    // A count line appears when disks were added or the merge succeeded, so a successful merge of
    // nothing reads "0 disks imported". Three added disks from x.mdb give "3 disks imported from
    // x.mdb."
    if (!result.added.empty() || result.ok)
        lines << (result.added.size() == 1
                      ? tr("1 disk imported from %1.")
                      : tr("%n disks imported from %1.", nullptr, static_cast<int>(result.added.size())))
                     .arg(QFileInfo(path).fileName());
    // Each skipped disk adds one line naming its label and serial.
    for (const MergedDisk& skipped : result.skipped)
        lines << tr("%1 (serial %2): %3")
                     .arg(skipped.disk.label)
                     .arg(skipped.disk.serial)
                     .arg(QString::fromLatin1(kAlreadyIncluded));
    if (!result.ok)
        lines << result.message;
    // All lines form one message, marked with an exclamation icon when the merge reported failure.
    m_window.prompter().inform(&m_window, lines.join(QLatin1Char('\n')),
                               result.ok ? Prompter::Icon::Information : Prompter::Icon::Exclamation);
}

CatalogueCommands::~CatalogueCommands()
{
    stop();
}

void CatalogueCommands::stop()
{
    // Set before the join, so a result queued in the meantime is dropped by its handler.
    m_stopped = true;
    if (m_overviewReader.joinable())
        m_overviewReader.join();
}

void CatalogueCommands::readInBackground(const QString& status,
                                         std::function<bool(Catalogue&, QString*)> read,
                                         std::function<void()> show)
{
    Catalogue* catalogue = m_window.conn();
    // m_working turns away a second request while one runs; m_stopped turns away any request after
    // stop.
    if (!catalogue || m_window.isBusy() || m_working || m_stopped)
        return;
    // A finished but unjoined thread must be joined before m_overviewReader is assigned again,
    // since assigning to a joinable std::thread terminates the program.
    if (m_overviewReader.joinable())
        m_overviewReader.join();
    m_working = true;
    m_window.statusLine()->setText(status);
    // The worker receives the catalogue's path rather than the window's connection and opens its
    // own; read and show are moved into it.
    m_overviewReader = std::thread([this, path = catalogue->path(), read = std::move(read), show = std::move(show)] {
        QString error;
        bool done = false;
        // A failed open leaves read uncalled and wraps the opener's message.
        if (const auto own = Catalogue::open(path, &error))
            done = read(*own, &error);
        else
            error = tr("The catalogue cannot be read: %1").arg(error);
        // Queued to this object: windows are made on the window's thread,
        // and the call is dropped if this object is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, done, error, show] {
                // After stop nothing is shown; m_working stays set, because no further read is
                // accepted anyway.
                if (m_stopped)
                    return;
                // The guard and the status line are reset first, so they reset on success and
                // failure alike.
                m_working = false;
                m_window.statusLine()->clear();
                if (!done) {
                    m_window.prompter().inform(&m_window, error, Prompter::Icon::Exclamation);
                    return;
                }
                show();
            },
            Qt::QueuedConnection);
    });
}

void CatalogueCommands::showDiskOverview()
{
    // The disk comes from the data stored on the pop-up's custom-label action.
    const QString cdid = m_window.customLabelAction()->data().toString();
    // Shared by the two steps: it is filled on the reader thread, then moved into the window on
    // the window's thread once the queued call runs.
    auto overview = std::make_shared<DiskOverview>();
    readInBackground(
        tr("Reading the disk's overview..."),
        [cdid, overview](Catalogue& catalogue, QString* error) {
            if (readDiskOverview(catalogue, cdid, *overview))
                return true;
            *error = catalogue.labels(DiskId::fromText(cdid))
                         ? tr("The catalogue cannot be read: %1").arg(catalogue.lastError())
                         : tr("No disk has the CDID %1.").arg(cdid);
            return false;
        },
        [this, overview] {
            auto* window = new OverviewWindow(std::move(*overview), &m_window);
            // The window's reveal requests select the entry in the main tree.
            connect(window, &OverviewWindow::revealRequested, this, &CatalogueCommands::reveal);
            window->show();
        });
}

void CatalogueCommands::showCatalogueOverview()
{
    auto totals = std::make_shared<OverviewTotals>();
    readInBackground(
        tr("Reading the catalogue's overview..."),
        [totals](Catalogue& catalogue, QString* error) {
            if (readCatalogueOverview(catalogue, *totals))
                return true;
            *error = tr("The catalogue cannot be read: %1").arg(catalogue.lastError());
            return false;
        },
        [this, totals] { (new OverviewWindow(*totals, &m_window))->show(); });
}

void CatalogueCommands::reveal(const QString& cdid, const QString& fullPath)
{
    if (m_window.isBusy())
        return;
    // The entry key is the cdid followed directly by the full path, the form entryNode looks up.
    const QString key = cdid + fullPath;
    QTreeWidgetItem* node = m_window.entryNode(key);
    // An entry not yet in the tree gets its disk's tree rebuilt first; a disk the tree does not
    // list ends the request.
    if (!node) {
        QTreeWidgetItem* disk = m_window.diskTree()->node(cdid);
        if (!disk)
            return;
        // The rebuild shows the pending key's node once the disk's tree stands.
        m_window.pendingKey = key;
        m_window.rebuildDiskTree(disk);
        node = m_window.entryNode(key);
    }
    if (!node)
        return;
    // Every ancestor is expanded so the node can be shown and selected.
    for (QTreeWidgetItem* ancestor = node->parent(); ancestor; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    m_window.diskTree()->setCurrentItem(node);
    m_window.diskTree()->showNode(node);
    m_window.activateWindow();
}

} // namespace orvandel
