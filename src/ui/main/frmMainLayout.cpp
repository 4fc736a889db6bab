// The main window's controls and menus, placed as the window's design fixes them.

#include "core/catalogue/NameSearch.h"
#include "ui/kit/Backdrop.h"
#include "ui/kit/ColorValue.h"
#include "ui/kit/GrowingLayout.h"
#include "ui/kit/SelectAllLineEdit.h"
#include "ui/kit/TAVXpButton.h"
#include "ui/kit/Twips.h"
#include "ui/kit/UiFont.h"
#include "ui/kit/WrappingLabel.h"
#include "ui/main/frmMain.h"
#include "ui/models/DiskTree.h"
#include "ui/models/ImageList.h"
#include "ui/models/ResultColumns.h"
#include "ui/models/ResultListModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QTreeView>
#include <QTreeWidget>

namespace orvandel {

namespace {

template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry, const QString& toolTip)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setToolTip(toolTip);
    // A screen reader reads the tool tip as the control's description.
    widget->setAccessibleDescription(toolTip);
    return widget;
}

template <typename Label>
Label* transparentLabel(Label* label, const QColor& textColour, const QFont& font)
{
    // Paths and labels are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColour);
    label->setPalette(palette);
    return label;
}

TAVXpButton* commandButton(QWidget* parent, const QString& caption)
{
    auto* button = new TAVXpButton(parent);
    button->setFont(uiFont(8.25, true));
    button->setCaption(caption);
    button->setForeColor(systemColorValue(SystemColor::WindowFrame));
    button->setForeHover(rgbColorValue(0, 0, 0));
    return button;
}

QAction* menuEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

void separator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

} // namespace

void frmMain::buildControls()
{
    setWindowTitle(QStringLiteral("Orvandel"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(8.25, true));

    const QSize designSize(twips(12750), twips(9000));
    auto* area = new Backdrop(designSize, this);
    area->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(area);

    // The status line reaches up and down into the free band around its
    // design place, so that a message too long for one line gets two.
    const QString statusTip = tr("Current Status");
    auto* statusLine = new StatusLine(statusTip, area);
    m_statusLine = place(transparentLabel(statusLine, QColor(224, 224, 224), uiFont(9.75, true)), "Label2",
                         twipsRect(600, 30, 12135, 435), statusTip);
    m_statusLine->setText(tr("Thanks for using ZUB, press F1 to see help docs..."));

    m_pathBox = place(new SelectAllLineEdit(area), "Text3", twipsRect(5400, 540, 6255, 225),
                      tr("Selected File or Directory path (Editable)"));
    m_pathBox->setFrame(false);
    m_pathBox->setFont(uiFont(8.25));

    m_copyButton = place(commandButton(area, tr("Copy")), "Command4", twipsRect(11760, 480, 975, 345),
                         tr("Copy path to clipboard"));
    m_copyButton->setEnabled(false);

    m_diskTree = place(new DiskTree(area), "cds", twipsRect(120, 600, 4575, 8295), tr("Tree View"));

    // The panel scrolls when an information text with a long path needs
    // more lines than its place holds; it draws nothing of its own.
    auto* panel = new LabelScrollArea(area);
    panel->setObjectName(QStringLiteral("Label1Area"));
    panel->setGeometry(twipsRect(6360, 960, 6405, 2115));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel->setAutoFillBackground(false);
    panel->viewport()->setAutoFillBackground(false);
    auto* information = new WrappingLabel;
    information->setFont(uiFont(8.25));
    QPalette informationColours = information->palette();
    informationColours.setColor(QPalette::WindowText, Qt::white);
    information->setPalette(informationColours);
    information->setObjectName(QStringLiteral("Label1"));
    information->setToolTip(tr("Selected File or Directory Information"));
    information->setAccessibleDescription(information->toolTip());
    panel->setAccessibleDescription(information->toolTip());
    panel->setWidget(information);
    // A scroll area fills its widget's background; this one shows the window's picture.
    information->setAutoFillBackground(false);
    m_infoPanel = information;

    m_searchBox = place(new SelectAllLineEdit(area), "Text1", twipsRect(6960, 3235, 4695, 300),
                        tr("Type file or directory name to find it"));
    m_searchBox->setFrame(false);
    m_searchBox->setFont(uiFont(9, true));

    m_findButton = place(commandButton(area, tr("Find")), "Command2", twipsRect(11760, 3180, 975, 345),
                         tr("Find in archive"));

    m_results =
        place(new QTreeView(area), "ListView1", twipsRect(4845, 3720, 6780, 4935), tr("Search results"));
    m_resultModel = new ResultListModel(imageListIcon(kImageDirectory), imageListIcon(kImageFile), this);
    // Rows of a search held by ID are read through whatever connection the
    // window has at the time (maintenance may close and reopen it).
    m_resultModel->setHitReader([this](std::vector<std::int64_t> ids, const std::function<void(const SearchHit&)>& onHit) {
        return m_conn && m_conn->isOpen() && entriesWithIds(*m_conn, std::move(ids), onHit);
    });
    QFont marked = m_results->font();
    marked.setBold(true);
    m_resultModel->setMarkedFont(marked);
    m_results->setModel(m_resultModel);
    m_results->setRootIsDecorated(false);
    m_results->setItemsExpandable(false);
    // Results come in the catalogue's order until a heading is clicked.
    m_results->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_results->setSortingEnabled(true);
    m_results->header()->setSortIndicatorShown(true);
    m_results->setUniformRowHeights(true);
    m_resultColumns =
        new ResultColumns(m_results, {ResultListModel::SizeColumn, ResultListModel::DateColumn});

    m_progress = place(new QProgressBar(area), "pb", twipsRect(4845, 8640, 6780, 135), tr("Progress Bar"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_programLabel = place(transparentLabel(new QLabel(area), QColor(0, 0, 192), uiFont(8.25, true)),
                           "Label3", twipsRect(4920, 8800, 6735, 255), QString());
    m_programLabel->setText(QStringLiteral("Z.U.B: Orvandel"));
    m_programLabel->setAlignment(Qt::AlignCenter);
    m_programLabel->setAccessibleDescription(tr("Program name"));

    // Short names a screen reader announces; the tool tips describe them.
    m_statusLine->setAccessibleName(tr("Status"));
    m_pathBox->setAccessibleName(tr("Path"));
    m_copyButton->setAccessibleName(tr("Copy"));
    m_diskTree->setAccessibleName(tr("Disks"));
    // The tree's one column is read out by its heading, which is hidden
    // from sight but not from a screen reader; unnamed it read as "1".
    m_diskTree->setHeaderLabel(m_diskTree->accessibleName());
    m_diskTree->header()->setAccessibleName(m_diskTree->accessibleName());
    panel->setAccessibleName(tr("Information"));
    information->setAccessibleName(tr("Information"));
    m_searchBox->setAccessibleName(tr("Search"));
    m_findButton->setAccessibleName(tr("Find"));
    m_results->setAccessibleName(tr("Results"));
    m_progress->setAccessibleName(tr("Progress"));
    m_programLabel->setAccessibleName(m_programLabel->text());

    // Tab goes down the path row, the tree, the information, the search
    // row and the results, as the eye reads the window.
    const QList<QWidget*> tabOrder{m_pathBox, m_copyButton, m_diskTree, panel, m_searchBox, m_findButton, m_results};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // A larger window gives the lists more rows and the text boxes and the
    // information panel longer lines; the buttons keep their size and stay
    // beside their boxes, and the footer stays at the bottom. A window
    // smaller than the design (a small or magnified screen) takes the room
    // from the tree first, then from the result list and the boxes; the
    // lists lose rows, never the buttons or the footer their place.
    auto* growing = new GrowingLayout(area, designSize);
    growing->add(m_statusLine, Growth::Wider, QSize(300, m_statusLine->height()));
    growing->add(m_pathBox, Growth::Wider, QSize(160, m_pathBox->height()));
    growing->add(m_copyButton, Growth::FollowRight);
    growing->add(m_diskTree, Growth::Taller | Growth::YieldsWidth, QSize(150, 200));
    growing->add(panel, Growth::Wider, QSize(170, panel->height()));
    growing->add(m_searchBox, Growth::Wider, QSize(120, m_searchBox->height()));
    growing->add(m_findButton, Growth::FollowRight);
    growing->add(m_results, Growth::Wider | Growth::Taller, QSize(200, 90));
    growing->add(m_progress, Growth::Wider | Growth::FollowBottom, QSize(200, m_progress->height()));
    growing->add(m_programLabel, Growth::Wider | Growth::FollowBottom, QSize(200, m_programLabel->height()));
    area->setMinimumSize(growing->smallestSize());
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();

    m_fileMenu = bar->addMenu(tr("&File"));
    m_fileMenu->setObjectName(QStringLiteral("mnuFile"));
    m_addDiskAction = menuEntry(m_fileMenu, "mnuAddNewDisk", tr("Add New Disk"), QKeySequence(Qt::Key_F2));
    m_addImageAction = menuEntry(m_fileMenu, "mnuAddDiskImage", tr("Add Disk Image..."),
                                 QKeySequence(Qt::SHIFT | Qt::Key_F2));
    m_addFolderAction = menuEntry(m_fileMenu, "mnuAddDriveOrFolder", tr("Add Drive or Folder..."),
                                  QKeySequence(Qt::CTRL | Qt::Key_F2));
    m_findDuplicatesAction = menuEntry(m_fileMenu, "mnuFindDuplicates", tr("Find Duplicates..."));
    separator(m_fileMenu, "mnuLine1");
    m_printMenu = m_fileMenu->addMenu(tr("Print"));
    m_printMenu->setObjectName(QStringLiteral("mnuPrint"));
    m_printTreeAction =
        menuEntry(m_printMenu, "mnuPrintTree", tr("Tree View"), QKeySequence(Qt::CTRL | Qt::Key_T));
    m_printListAction =
        menuEntry(m_printMenu, "mnuPrintList", tr("List View"), QKeySequence(Qt::CTRL | Qt::Key_L));
    separator(m_fileMenu, "mnuLine2");
    m_clearCatalogueAction = menuEntry(m_fileMenu, "mnuClearArchive", tr("Clear Archive"));
    m_resetCatalogueAction = menuEntry(m_fileMenu, "mnuResetArchive", tr("Reset Archive"));
    m_compactAction = menuEntry(m_fileMenu, "mnuCompress", tr("Compress DB"));
    separator(m_fileMenu, "mnuLine3");
    m_exitAction = menuEntry(m_fileMenu, "mnuExit", tr("&Exit"), QKeySequence(Qt::Key_F12));

    // Options beyond the classic window; each is remembered and off until chosen.
    m_optionsMenu = bar->addMenu(tr("&Options"));
    m_optionsMenu->setObjectName(QStringLiteral("mnuOptions"));
    m_searchAsYouTypeAction = menuEntry(m_optionsMenu, "mnuSearchAsYouType", tr("Search as you type"));
    m_searchAsYouTypeAction->setCheckable(true);
    m_anyOrderAction = menuEntry(m_optionsMenu, "mnuMatchAnyOrder", tr("Match words in any order"));
    m_anyOrderAction->setCheckable(true);
    m_readContentsAction = menuEntry(m_optionsMenu, "mnuReadContents", tr("Read file contents (checksums)"));
    m_readContentsAction->setCheckable(true);

    m_helpMenu = bar->addMenu(tr("&Help"));
    m_helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    m_helpContentsAction = menuEntry(m_helpMenu, "mnuHowToUse", tr("Contents"), QKeySequence(Qt::Key_F1));
    separator(m_helpMenu, "mnuLine4");
    m_aboutAction = menuEntry(m_helpMenu, "mnuAbout", tr("About ZUB"));

    // Pop-ups: owned by the window, never added to the menu bar.
    m_driveMenu = new QMenu(QStringLiteral("mnuAddCD"), this);
    m_driveMenu->setObjectName(QStringLiteral("mnuAddCd"));
    m_cancelDriveAction = menuEntry(m_driveMenu, "mnuCancel", tr("Cancel"));
    separator(m_driveMenu, "sep01");
    // Without a disk in any drive the pop-up says so and leads to the other
    // ways of adding one; the shortcuts are only shown, the File menu owns them.
    m_noDriveAction = menuEntry(m_driveMenu, "mnuNoDrive", tr("No optical drive holds a disk"));
    m_noDriveAction->setEnabled(false);
    m_driveFolderAction = menuEntry(m_driveMenu, "mnuDriveFolder",
                                    m_addFolderAction->text() + QLatin1Char('\t') +
                                        m_addFolderAction->shortcut().toString(QKeySequence::NativeText));
    m_driveImageAction = menuEntry(m_driveMenu, "mnuDriveImage",
                                   m_addImageAction->text() + QLatin1Char('\t') +
                                       m_addImageAction->shortcut().toString(QKeySequence::NativeText));
    m_driveActions.push_back(menuEntry(m_driveMenu, "mnuDrive", QStringLiteral("mnuDrive")));

    m_diskMenu = new QMenu(QStringLiteral("mnuCDOptions"), this);
    m_diskMenu->setObjectName(QStringLiteral("mnuCDOptions"));
    m_volumeNameAction = menuEntry(m_diskMenu, "mnuInfo2", QString());
    m_customLabelAction = menuEntry(m_diskMenu, "mnuInfo", QString());
    m_verificationInfoAction = menuEntry(m_diskMenu, "mnuVerifiedInfo", QString());
    separator(m_diskMenu, "fdshg");
    m_editLabelAction = menuEntry(m_diskMenu, "mnuEditLabel", tr("Edit Custom Label"));
    m_removeDiskAction = menuEntry(m_diskMenu, "mnuRemCD", tr("Remove disk info"));
    m_rescanDiskAction = menuEntry(m_diskMenu, "mnuRescanDisk", tr("Rescan Disk..."));
    m_verifyDiskAction = menuEntry(m_diskMenu, "mnuVerifyDisk", tr("Verify Disk..."));
    m_damagedFilesAction = menuEntry(m_diskMenu, "mnuDamagedFiles", tr("Damaged Files..."));

    // Opens at the design size (client area plus menu bar), and cannot be
    // made smaller where the screen has room for it; on a smaller screen
    // fitToScreen() makes it fit once it is shown.
    m_designWindowSize = sizeHint();
    setMinimumSize(m_designWindowSize);
    resize(m_designWindowSize);
}

} // namespace orvandel
