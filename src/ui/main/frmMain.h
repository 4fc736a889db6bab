#pragma once

#include "core/catalogue/Catalogue.h"
#include "core/tree/LoadedDisk.h"
#include "core/walk/DiskWalk.h"
#include "ui/kit/BusyState.h"
#include "ui/kit/StatusLine.h"
#include "ui/main/DiskMenuCommands.h"
#include "ui/models/BackgroundSearch.h"

#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QSettings;
class QTimer;
class QTreeView;
class QTreeWidgetItem;

namespace orvandel {

class CatalogueChangeWatch;
class CatalogueCommands;
class IntegrityCheck;

class DiskTree;
class DuplicatesWindow;
class FolderIdentifier;
class HelpCommands;
class Module1d;
class PageOpener;
class Printer;
class Prompter;
class ResultColumns;
class ResultListModel;
class TAVXpButton;
class VerificationWindow;
struct DiskAtPath;

// The main window: the disk tree, the information panel, the path box, the
// search box, the result list, the status line and the menus. It owns the
// catalogue connection for the whole run.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString archivePath{};  // the catalogue to open (created when missing)
        QString templatePath{}; // the empty template a missing catalogue is made from
        Prompter* prompter = nullptr; // message boxes; null means real ones
        Module1d* drives = nullptr;   // the drive layer; null means the system's
        const FolderIdentifier* folders = nullptr; // who a folder is; null means the system's
        // Starts a new instance after Reset Archive; null means this program
        // again, with the arguments it was started with, minimised.
        std::function<void()> restart{};
        PageOpener* pageOpener = nullptr; // opens help pages; null means the desktop's browser
        // Where the window's size, place and maximised state are kept from
        // one run to the next; null means it opens centred at its design
        // size and remembers nothing.
        QSettings* settings = nullptr;
        // The printer File > Print uses, or the PDF file it saves to when
        // pdfPath is not empty; null means the system's printer and real files.
        std::function<std::unique_ptr<Printer>(const QString& pdfPath)> makePrinter{};
    };

    explicit frmMain(Options options, QWidget* parent = nullptr);
    ~frmMain() override;

    // Rebuilds the root level of the tree: one collapsed node per disk in
    // ascending order of serial; every entry node is gone afterwards.
    void refreshDisks();
    // Brings the disk list up to date with changes made elsewhere (another
    // program, a worker of this window) and keeps the user's place: new
    // disks get a node, removed ones lose theirs, the others keep their
    // nodes, the loaded disk's tree, the current node and the scroll
    // position. Runs by itself when the window is activated and every few
    // seconds when the catalogue has changed.
    void refreshDisksKeepingPlace();

    // The open catalogue, or null when it could not be opened at start-up.
    Catalogue* conn() const { return m_conn.get(); }
    // Why the catalogue could not be opened; empty when it is open.
    const QString& startupError() const { return m_startupError; }
    Prompter& prompter() const { return *m_prompter; }

    // File > Add New Disk: pops up one entry per optical drive holding a
    // readable volume; choosing one adds that disk.
    void addNewDisk();
    // Fills the drive pop-up from the drive list (entries beyond the first
    // are created here and removed by clearDriveEntries()).
    void buildDriveEntries();
    void clearDriveEntries();
    // Adds the disk in the drive of entry index: duplicate check, custom
    // label, disk row, walk, disk list.
    void addDiskFromDrive(int index);
    // The disk pop-up's commands, for the disk whose key customLabelAction() carries.
    void editCustomLabel();
    void removeDisk();
    // Catalogue maintenance from the File menu.
    void clearCatalogue();
    void resetCatalogue();
    void compactCatalogue();

    // File > Print: the tree as an outline (Tree View) or a flat list (List View).
    void printTreeView();
    void printListView();

    // The one way a disk enters the catalogue, whatever holds it: refuses a
    // serial already catalogued ("Already included!"), asks for the custom
    // label, stores the disk row, walks source into it and rebuilds the disk
    // list. Returns false when nothing was added.
    bool addDisk(std::int32_t serial, const QString& volumeLabel, const WalkSource& source);
    // The same, remembering where the disk was read from; a derived serial
    // (see FolderIdentity) met on a disk of another origin is offered a
    // fresh one instead of being refused.
    bool addDisk(std::int32_t serial, bool derived, const QString& volumeLabel, const WalkSource& source,
                 const DiskOrigin& origin);
    // The same for the disk a path holds; with serialGivenByUser only its
    // serial tells whether it is in the catalogue already.
    bool addDisk(const DiskAtPath& disk, bool serialGivenByUser);

    // File > Add Disk Image...: picks an image file and adds it as a disk
    // without mounting it.
    void chooseDiskImage();
    void addDiskImage(const QString& imagePath);
    // A path given on the command line: a disk image file is added as by
    // Add Disk Image, a folder (a mounted volume's root or any other) as by
    // Add Drive or Folder; a path that is not there is refused with a
    // message saying so.
    void addGivenPath(const QString& path);
    // The same once the window is on screen and drawn, so that no question
    // it asks opens over a window not yet painted; returns at once.
    void addGivenPathWhenShown(const QString& path);
    // File > Add Drive or Folder...: picks a folder and adds it as a disk
    // under the serial of its file system or one derived from its place
    // (FolderIdentity); a derived serial another disk carries is replaced by
    // a fresh one when the user agrees. A folder that nothing identifies is
    // added under a serial the user types, as add --serial adds it; without
    // one nothing is added and the status line says so.
    void chooseDriveOrFolder();
    void addDriveOrFolder(const QString& folder);
    // The disk pop-up's Rescan Disk...: finds the disk's volume again (or
    // asks for its folder or image, naming the volume), walks it and
    // replaces the disk's entries; Escape while it runs cancels and leaves
    // the disk as it was.
    void rescanDisk();
    // The disk pop-up's Verify Disk...: finds the disk's volume as Rescan
    // Disk does, reads every file again and compares it with its checksum;
    // the result becomes the disk's last verification, and the damaged
    // files window opens when any file was not found intact. Escape cancels
    // and keeps the last verification as it was.
    void verifyDisk();
    // The damaged files of the disk's last verification in a window of
    // their own; a click on one reveals it in the tree.
    void showDamagedFiles(const QString& cdid);
    VerificationWindow* verificationWindow() const { return m_verificationWindow; }
    QAction* readContentsAction() const { return m_readContentsAction; }
    QAction* verifyDiskAction() const { return m_verifyDiskAction; }
    QAction* damagedFilesAction() const { return m_damagedFilesAction; }
    QAction* verificationInfoAction() const { return m_verificationInfoAction; }
    // The tree's public helpers: whether a node has the key (every entry of
    // the loaded disk counts, made yet or not); remove every descendant of a
    // node; the parent part of a path; a size as text.
    bool hasNode(const QString& key) const;
    void removeChildNodes(QTreeWidgetItem* node);
    QString parentPath(const QString& path) const;
    QString sizeText(double bytes) const;
    // Replaces every loaded entry node with the tree of disk, read from the
    // catalogue, and reveals pendingKey's node when the disk holds it.
    void rebuildDiskTree(QTreeWidgetItem* disk);

    // Mouse handlers of the tree and the result list (positions in the
    // viewport's coordinates), the result click and Find. onTreeMousePress
    // returns true when the press rebuilt the tree: the tree under it has
    // changed, so the press must go no further.
    bool onTreeMousePress(Qt::MouseButton button, QPoint position);
    // The keyboard reaches a node as a click does: an entry shows its texts,
    // a disk its verification line.
    void onTreeKeyMove(QTreeWidgetItem* node);
    void onTreeMouseMove(QPoint position);
    void onResultsMouseMove(QPoint position);
    void onResultClick(int row);
    // Shows the entry with this key in the tree (loading its disk when it
    // is not loaded) and its information text in the panel and path box.
    void revealEntry(const QString& key, const QString& informationText);
    // File > Find Duplicates...: the groups of duplicate files in a window
    // of their own; choosing a copy reveals it.
    void findDuplicates();
    DuplicatesWindow* duplicatesWindow() const { return m_duplicatesWindow; }
    QAction* findDuplicatesAction() const { return m_findDuplicatesAction; }
    void find();

    // The information text of an entry node or a result item, made when it
    // is asked for (a disk node's tag is its volume label).
    QString nodeTag(const QTreeWidgetItem* node) const;
    // The node with this key, made (with its ancestors) when it belongs to
    // the loaded disk but has not been shown yet; null when no node has it.
    QTreeWidgetItem* entryNode(const QString& key);
    // A result row's information text, key, and the identifier of the disk
    // its entry lies on.
    QString resultTag(int row) const;
    QString resultKey(int row) const;
    QString resultDisk(int row) const;

    // The node and the result row last hovered or revealed (null or -1); a
    // node since removed, or a row of an earlier search, reads as none.
    QTreeWidgetItem* hoverNode() const;
    int hoverRow() const;

    // Key of a result the click wants revealed by the next rebuild.
    QString pendingKey;

    // True while a long operation runs with the window disabled.
    bool isBusy() const { return m_busyState.isBusy(); }

    QString archivePath;

    // The window's controls and menus (their object names are the design's;
    // docs/design-names.md lists both). The window owns them all.
    StatusLine* statusLine() const { return m_statusLine; }
    QLineEdit* pathBox() const { return m_pathBox; }
    TAVXpButton* copyButton() const { return m_copyButton; }
    DiskTree* diskTree() const { return m_diskTree; }
    // What the tree has read of the loaded disk so far.
    const LoadedDisk& loadedDisk() const { return m_loaded; }
    QLabel* infoPanel() const { return m_infoPanel; }
    QLineEdit* searchBox() const { return m_searchBox; }
    TAVXpButton* findButton() const { return m_findButton; }
    QTreeView* results() const { return m_results; }
    ResultListModel* resultModel() const { return m_resultModel; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* programLabel() const { return m_programLabel; }
    QMenu* fileMenu() const { return m_fileMenu; }
    QAction* addDiskAction() const { return m_addDiskAction; }
    QAction* addImageAction() const { return m_addImageAction; }
    QAction* addFolderAction() const { return m_addFolderAction; }
    QMenu* printMenu() const { return m_printMenu; }
    QAction* printTreeAction() const { return m_printTreeAction; }
    QAction* printListAction() const { return m_printListAction; }
    QAction* clearCatalogueAction() const { return m_clearCatalogueAction; }
    QAction* resetCatalogueAction() const { return m_resetCatalogueAction; }
    QAction* compactAction() const { return m_compactAction; }
    QAction* exitAction() const { return m_exitAction; }
    QMenu* optionsMenu() const { return m_optionsMenu; }
    QAction* searchAsYouTypeAction() const { return m_searchAsYouTypeAction; }
    QAction* anyOrderAction() const { return m_anyOrderAction; }
    QMenu* helpMenu() const { return m_helpMenu; }
    QAction* helpContentsAction() const { return m_helpContentsAction; }
    QAction* aboutAction() const { return m_aboutAction; }
    QMenu* driveMenu() const { return m_driveMenu; }
    QAction* cancelDriveAction() const { return m_cancelDriveAction; }
    // Shown in the drive pop-up only when no drive holds a readable disk.
    QAction* noDriveAction() const { return m_noDriveAction; }
    QAction* driveFolderAction() const { return m_driveFolderAction; }
    QAction* driveImageAction() const { return m_driveImageAction; }
    const std::vector<QAction*>& driveActions() const { return m_driveActions; }
    QMenu* diskMenu() const { return m_diskMenu; }
    QAction* volumeNameAction() const { return m_volumeNameAction; }
    QAction* customLabelAction() const { return m_customLabelAction; }
    QAction* editLabelAction() const { return m_editLabelAction; }
    QAction* removeDiskAction() const { return m_removeDiskAction; }
    QAction* rescanDiskAction() const { return m_rescanDiskAction; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    // Asks for a disk's custom label in the label dialog, offering offered:
    // the trimmed label, or nullopt when the user cancelled.
    std::optional<QString> askLabel(const QString& offered);
    void buildMenus();
    // Keeps the window within its screen's free area (the screen less its
    // panels and the window's frame): the smallest size it may be made is
    // its design size where the area has room for it, else the smallest its
    // layout takes (fittedMinimumSize), and a window larger than the area is
    // made to fit it. The lists give up the room first (buildControls()).
    void fitToScreen();
    // Fits again whenever the window's screen or its free area changes.
    void followScreen();
    void openCatalogue(const Options& options);
    // Ends every use of the catalogue: the workers' connections (typed
    // search, integrity check, overview reader) and then the window's own,
    // the last to close, which folds the journal into the catalogue file so
    // that the file alone holds every change and no side file is left.
    void releaseCatalogue();
    void copyPath();
    // For an operation that saves and restores the state itself; the others
    // hold a BusyScope on m_busyState.
    void setBusy(bool busy) { m_busyState.setBusy(busy); }
    // After the set of disks changed: the search runs again when a term
    // stands in the search box, otherwise the result list is emptied.
    void refreshResultsAfterChange();
    // Shows again what a disk command changed: the disk list, and the
    // results too when the disk turned out to be gone.
    void showDiskChange(DiskMenuCommands::Outcome outcome);
    void clearResults();
    void printTree(int connectorStyle, const QString& statusText);
    void showDiskOptions(QTreeWidgetItem* disk, QPoint position);
    static bool isEntryNode(const QTreeWidgetItem* node);
    // An entry's information in the panel and its path in the path box.
    void showEntryOf(const QTreeWidgetItem* node);
    // Loads disk's tree in place of the one loaded, as a click on it does.
    void openDisk(QTreeWidgetItem* disk);
    // Rescan and Verify find a disk's volume alike: where it was read from,
    // in a drive, among the mounts, or where the user points.
    enum class Located { Found, Cancelled, NotFound };
    Located locateDiskVolume(const QString& cdid, bool verifying, DiskAtPath& at);
    // The checksum menu entries and the disk's verification line, for the disk pop-up.
    void wireChecksums();
    void prepareChecksumEntries(const QString& cdid);
    QString diskVerificationText(const QString& cdid) const;
    void revealNode(QTreeWidgetItem* node);
    void makeChildNodes(int parent);
    // Reads parent's folder (-1: the disk) from the catalogue into m_loaded
    // unless it was read already.
    void readChildren(int parent) const;
    // The loaded entry with this path, reading only the folders on the way
    // down to it; -1 when the loaded disk has none.
    int locateEntry(const QString& fullPath) const;
    void wireBrowsing();
    // Search as you type: the options' settings, and a search on a worker
    // thread a moment after the last key stroke.
    void wireOptions();
    void searchWhileTyping();
    void showTypedSearch(BackgroundSearch::Result& result);
    // How a search reads its term, from the Options menu.
    SearchOptions searchOptions() const;

    // The window's controls, placed by buildControls() and buildMenus().
    StatusLine* m_statusLine = nullptr;
    QLineEdit* m_pathBox = nullptr;
    TAVXpButton* m_copyButton = nullptr;
    DiskTree* m_diskTree = nullptr;
    QLabel* m_infoPanel = nullptr;
    QLineEdit* m_searchBox = nullptr;
    TAVXpButton* m_findButton = nullptr;
    QTreeView* m_results = nullptr;
    ResultListModel* m_resultModel = nullptr;
    ResultColumns* m_resultColumns = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_programLabel = nullptr;

    QMenu* m_fileMenu = nullptr;
    QAction* m_addDiskAction = nullptr;
    QAction* m_addImageAction = nullptr;
    QAction* m_findDuplicatesAction = nullptr;
    QAction* m_addFolderAction = nullptr;
    QMenu* m_printMenu = nullptr;
    QAction* m_printTreeAction = nullptr;
    QAction* m_printListAction = nullptr;
    QAction* m_clearCatalogueAction = nullptr;
    QAction* m_resetCatalogueAction = nullptr;
    QAction* m_compactAction = nullptr;
    QAction* m_exitAction = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QAction* m_searchAsYouTypeAction = nullptr;
    QAction* m_anyOrderAction = nullptr;
    QMenu* m_helpMenu = nullptr;
    QAction* m_helpContentsAction = nullptr;
    QAction* m_aboutAction = nullptr;

    // Pop-up menus that never appear on the menu bar.
    QMenu* m_driveMenu = nullptr;
    QAction* m_cancelDriveAction = nullptr;
    QAction* m_noDriveAction = nullptr;
    QAction* m_driveFolderAction = nullptr;
    QAction* m_driveImageAction = nullptr;
    std::vector<QAction*> m_driveActions; // element 0 always exists
    QMenu* m_diskMenu = nullptr;
    QAction* m_volumeNameAction = nullptr;
    QAction* m_customLabelAction = nullptr;
    QAction* m_editLabelAction = nullptr;
    QAction* m_removeDiskAction = nullptr;
    QAction* m_rescanDiskAction = nullptr;
    QAction* m_verificationInfoAction = nullptr;
    QAction* m_verifyDiskAction = nullptr;
    QAction* m_damagedFilesAction = nullptr;
    QAction* m_readContentsAction = nullptr;
    VerificationWindow* m_verificationWindow = nullptr; // made when first asked for

    // The rows behind the loaded disk's entry nodes: texts are made from
    // them on demand, not kept per node. Folders are read into it as they
    // are asked about, by const lookups too: reading more of the disk
    // changes nothing the user sees.
    mutable LoadedDisk m_loaded;

    QTimer* m_typingPause = nullptr;
    DuplicatesWindow* m_duplicatesWindow = nullptr; // made when first asked for
    BackgroundSearch* m_typedSearch = nullptr; // made when first needed
    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;
    // What the custom-label dialog offers next: the last label the user gave,
    // nothing after a cancel.
    QString m_labelToOffer;
    std::unique_ptr<Module1d> m_ownDrives;
    Module1d* m_drives = nullptr;
    std::unique_ptr<FolderIdentifier> m_ownFolders;
    const FolderIdentifier* m_folders = nullptr;
    std::unique_ptr<Catalogue> m_conn;
    QString m_templatePath;
    std::unique_ptr<HelpCommands> m_help;
    std::function<void()> m_restart;
    std::function<std::unique_ptr<Printer>(const QString& pdfPath)> m_makePrinter;
    BusyState m_busyState;
    QString m_startupError;
    bool m_centred = false;
    // Client area at its design size and the menu bar.
    QSize m_designWindowSize;
    QMetaObject::Connection m_screenAreaWatch;
    QSettings* m_settings = nullptr;
    // Checks the catalogue file while the window is in use; reports damage with a message.
    std::unique_ptr<IntegrityCheck> m_integrityCheck;
    CatalogueCommands* m_catalogueCommands = nullptr;
    // Notices changes made to the catalogue by others; made once it is open.
    CatalogueChangeWatch* m_changeWatch = nullptr;
};

} // namespace orvandel
