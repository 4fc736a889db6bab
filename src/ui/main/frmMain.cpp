#include "ui/main/frmMain.h"

#include "core/catalogue/IntegrityCheck.h"
#include "core/catalogue/Maintenance.h"
#include "core/drives/FolderIdentity.h"
#include "core/drives/Module1d.h"
#include "core/tree/NodeTexts.h"
#include "ui/kit/Prompter.h"
#include "ui/kit/ScreenFit.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/WhenExposed.h"
#include "ui/main/CatalogueCommands.h"
#include "ui/main/HelpCommands.h"
#include "ui/models/CatalogueChangeWatch.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ImageList.h"
#include "ui/models/ResultColumns.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>

namespace orvandel {

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
// Often enough that a disk added by the command line shows up while the
// user looks; each look is one read of the journal's header.
constexpr int kChangeLookIntervalMs = 2000;

} // namespace

frmMain::frmMain(Options options, QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    m_settings = options.settings;
    m_makePrinter = options.makePrinter;
    if (options.prompter) {
        m_prompter = options.prompter;
    } else {
        m_ownPrompter = std::make_unique<MessageBoxPrompter>();
        m_prompter = m_ownPrompter.get();
    }
    if (options.drives) {
        m_drives = options.drives;
    } else {
        m_ownDrives = makeSystemModule1d();
        m_drives = m_ownDrives.get();
    }
    if (options.folders) {
        m_folders = options.folders;
    } else {
        m_ownFolders = std::make_unique<FolderIdentifier>();
        m_folders = m_ownFolders.get();
    }
    m_help = std::make_unique<HelpCommands>(options.pageOpener);
    buildControls();
    buildMenus();
    m_busyState = BusyState({this, {centralWidget(), menuBar()}, {m_diskTree, m_results}, m_findButton, m_copyButton,
                             m_pathBox, m_progress, m_statusLine});

    connect(m_pathBox, &QLineEdit::textChanged, this,
            [this] { m_busyState.updateCopy(); });
    connect(m_copyButton, &TAVXpButton::Click, this, &frmMain::copyPath);
    connect(m_exitAction, &QAction::triggered, this, &QWidget::close);
    connect(m_addDiskAction, &QAction::triggered, this, &frmMain::addNewDisk);
    connect(m_addImageAction, &QAction::triggered, this, &frmMain::chooseDiskImage);
    connect(m_addFolderAction, &QAction::triggered, this, &frmMain::chooseDriveOrFolder);
    connect(m_rescanDiskAction, &QAction::triggered, this, &frmMain::rescanDisk);
    wireChecksums();
    connect(m_findButton, &TAVXpButton::Click, this, &frmMain::find);
    connect(m_editLabelAction, &QAction::triggered, this, &frmMain::editCustomLabel);
    connect(m_removeDiskAction, &QAction::triggered, this, &frmMain::removeDisk);
    connect(m_clearCatalogueAction, &QAction::triggered, this, &frmMain::clearCatalogue);
    connect(m_resetCatalogueAction, &QAction::triggered, this, &frmMain::resetCatalogue);
    connect(m_compactAction, &QAction::triggered, this, &frmMain::compactCatalogue);
    connect(m_printTreeAction, &QAction::triggered, this, &frmMain::printTreeView);
    connect(m_printListAction, &QAction::triggered, this, &frmMain::printListView);
    connect(m_helpContentsAction, &QAction::triggered, this, [this] {
        // The status line invites F1, so a help page that cannot be shown
        // must at least say where it lies.
        if (!m_help->openHelpPage())
            m_statusLine->setText(
                tr("No web browser could be started. The help is in %1").arg(m_help->helpPageLocation()));
    });
    connect(m_aboutAction, &QAction::triggered, this, [this] { m_help->showAbout(); });
    connect(m_searchBox, &QLineEdit::returnPressed, this, &frmMain::find);
    // The disk pop-up from the keyboard; entry nodes have no commands of their own.
    connect(m_diskTree, &DiskTree::menuKeyPressed, this, [this](QTreeWidgetItem* node, QPoint position) {
        if (!isBusy() && !DiskTree::key(node).contains(QLatin1Char('\\')))
            showDiskOptions(node, position);
    });
    wireBrowsing();
    wireOptions();
    m_catalogueCommands = new CatalogueCommands(*this);

    openCatalogue(options);
    if (m_conn) {
        m_changeWatch = new CatalogueChangeWatch(
            [this]() -> std::optional<std::int64_t> {
                return m_conn && m_conn->isOpen() ? m_conn->dataVersion() : std::nullopt;
            },
            [this] {
                return !isBusy() && !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
            },
            kChangeLookIntervalMs, this);
        connect(m_changeWatch, &CatalogueChangeWatch::changed, this, &frmMain::refreshDisksKeepingPlace);
    }
    refreshDisks();

    if (!m_startupError.isEmpty()) {
        // Shown once the window is up and drawn, so the user sees what stays usable.
        runWhenExposed(*this, [this] { m_prompter->inform(this, m_startupError, Prompter::Icon::Stop); });
    }
}

frmMain::~frmMain()
{
    m_resultColumns->save();
    // The list outlives the connection while the widgets are taken down, and
    // may still ask for rows it shows.
    m_resultModel->setHitReader({});
    releaseCatalogue();
}

void frmMain::releaseCatalogue()
{
    if (m_changeWatch)
        m_changeWatch->stop();
    m_typingPause->stop();
    // Each worker closes its own connection before it is gone.
    delete m_typedSearch;
    m_typedSearch = nullptr;
    m_integrityCheck.reset();
    m_catalogueCommands->stop();
    m_loaded.clear();
    // The last connection to close folds the journal into the file and
    // removes it with the shared-memory file; the workers' are closed by now.
    m_conn.reset();
}

void frmMain::openCatalogue(const Options& options)
{
    archivePath = options.archivePath;
    m_templatePath = options.templatePath;
    m_restart = options.restart;
    bool upgraded = false;
    m_conn = Catalogue::openOrCreate(
        archivePath, options.templatePath, &m_startupError,
        [this](const QString& message) { m_prompter->inform(this, message, Prompter::Icon::Exclamation); },
        [this, &upgraded](const QString& message) {
            // An upgrade reads and writes every entry: the window is up and
            // says so on its status line while it runs.
            if (!isVisible())
                show();
            m_statusLine->setText(message);
            // A window shown a moment ago is only painted once the system
            // has put it on screen; user input waits until the upgrade ends.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_statusLine->repaint();
            upgraded = true;
        });
    if (upgraded)
        m_statusLine->clear();
    if (!m_conn)
        return;
    m_startupError.clear();
    removeLeftoverBackupScratch(archivePath);
    m_integrityCheck = std::make_unique<IntegrityCheck>(archivePath, [this](const QString& damage) {
        if (!damage.isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this, damage] {
                    runWhenExposed(*this, [this, damage] { m_prompter->inform(this, damage, Prompter::Icon::Stop); });
                },
                Qt::QueuedConnection);
    });
}

void frmMain::refreshDisks()
{
    m_diskTree->clearNodes();
    m_loaded.clear();
    if (!isVisible())
        show();
    if (!m_conn)
        return;

    if (m_changeWatch)
        m_changeWatch->markSeen();
    std::vector<DiskRecord> disks;
    m_conn->disks(disks);
    for (const DiskRecord& disk : disks) {
        QTreeWidgetItem* node = m_diskTree->addNode(nullptr, disk.cdid.text(), diskNodeText(disk), kImageDisk);
        if (node)
            DiskTree::setTag(node, disk.label);
    }
    m_conn->touchInfo();
}

void frmMain::copyPath()
{
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_pathBox->text());
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_centred)
        return;
    m_centred = true;
    followScreen();
    fitToScreen();
    // Qt puts a remembered window back onto a screen that is still there,
    // however the screens have changed since.
    if (m_settings && restoreGeometry(m_settings->value(kGeometryKey).toByteArray())) {
        fitToScreen();
        return;
    }
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        // A window as large as the area starts at its top left corner, not
        // with its title bar above the screen.
        move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
    }
}

void frmMain::followScreen()
{
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    const auto watchArea = [this](QScreen* screen) {
        disconnect(m_screenAreaWatch);
        if (screen)
            m_screenAreaWatch =
                connect(screen, &QScreen::availableGeometryChanged, this, &frmMain::fitToScreen);
    };
    watchArea(handle->screen());
    connect(handle, &QWindow::screenChanged, this, [this, watchArea](QScreen* screen) {
        watchArea(screen);
        fitToScreen();
    });
}

void frmMain::fitToScreen()
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize available = screen->availableGeometry().size() - frame;
    const QSize minimum = fittedMinimumSize(m_designWindowSize, QMainWindow::minimumSizeHint(), available);
    setMinimumSize(minimum);
    if (!isMaximized() && !isFullScreen() && (width() > available.width() || height() > available.height()))
        resize(size().boundedTo(available).expandedTo(minimum));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A walk in progress finishes first: its rows are committed as it goes,
    // and ending mid-way would leave a disk half catalogued without a word.
    if (isBusy()) {
        event->ignore();
        return;
    }
    // Every change is already in the catalogue: nothing to save or confirm
    // but the window's own place.
    if (m_settings) {
        m_settings->setValue(kGeometryKey, saveGeometry());
        m_settings->sync();
    }
    event->accept();
    // Closed now rather than when the program's objects are taken down: a
    // copy of the catalogue made from here on must hold every change.
    releaseCatalogue();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

} // namespace orvandel
