// The main window's controls and menus, placed as the window's design fixes them.

#include "app/Backdrop.h"
#include "app/DiskTree.h"
#include "app/SelectAllLineEdit.h"
#include "app/Twips.h"
#include "app/UiFont.h"
#include "app/WrappingLabel.h"
#include "app/frmMain.h"
#include "controls/ColorValue.h"
#include "controls/TAVXpButton.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QScrollArea>
#include <QTreeWidget>

namespace orvandel {

namespace {

// Sets a widget's object name, geometry and tooltip, then hands back the same pointer with its own
// type, so the result can go straight into a typed member.
template <typename Widget>
Widget* place(Widget* widget, const char* name, QRect geometry, const QString& toolTip)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    widget->setToolTip(toolTip);
    return widget;
}

// Builds a label that paints no background of its own, so the backdrop picture shows behind its
// text.
QLabel* transparentLabel(QWidget* parent, const QColor& textColour, const QFont& font)
{
    auto* label = new QLabel(parent);
    // Paths and labels are shown as they are, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setFont(font);
    // The text colour goes in through the palette's WindowText role, the role a label draws its
    // text with.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, textColour);
    label->setPalette(palette);
    return label;
}

// All command buttons share one bold font, the system window-frame colour for their text, and
// black while the pointer is over them.
TAVXpButton* commandButton(QWidget* parent, const QString& caption)
{
    auto* button = new TAVXpButton(parent);
    button->setFont(uiFont(8.25, true));
    button->setCaption(caption);
    button->setForeColor(systemColorValue(SystemColor::WindowFrame));
    button->setForeHover(rgbColorValue(0, 0, 0));
    return button;
}

// An empty key sequence leaves the entry without a shortcut.
QAction* menuEntry(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut = {})
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// Separators are named like every other menu action.
void separator(QMenu* menu, const char* name)
{
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

} // namespace

// Builds every control of the client area at fixed positions given in twips, all inside a client
// area whose size is fixed.
void frmMain::buildControls()
{
    setWindowTitle(QStringLiteral("Orvandel"));
    // The flags leave out the maximise button, matching the fixed size set at the end of
    // buildMenus.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(uiFont(8.25, true));

    auto* area = new Backdrop(this);
    area->setObjectName(QStringLiteral("clientArea"));
    // The window's fixed size is later computed from this fixed client area.
    area->setFixedSize(twips(12750), twips(9000));
    setCentralWidget(area);

    Label2 = place(transparentLabel(area, QColor(224, 224, 224), uiFont(9.75, true)), "Label2",
                   twipsRect(600, 120, 12135, 255), QStringLiteral("Current Status"));
    Label2->setText(QStringLiteral("Thanks for using ZUB, press F1 to see help docs..."));

    Text3 = place(new SelectAllLineEdit(area), "Text3", twipsRect(5400, 540, 6255, 225),
                  QStringLiteral("Selected File or Directory path (Editable)"));
    Text3->setFrame(false);
    Text3->setFont(uiFont(8.25));

    Command4 = place(commandButton(area, QStringLiteral("Copy")), "Command4", twipsRect(11760, 480, 975, 345),
                     QStringLiteral("Copy path to clipboard"));
    Command4->setEnabled(false);

    cds = place(new DiskTree(area), "cds", twipsRect(120, 600, 4575, 8295), QStringLiteral("Tree View"));

    // The panel scrolls when an information text with a long path needs
    // more lines than its place holds; it draws nothing of its own.
    auto* panel = new LabelScrollArea(area);
    panel->setObjectName(QStringLiteral("Label1Area"));
    panel->setGeometry(twipsRect(6360, 960, 6405, 2115));
    panel->setFrameShape(QFrame::NoFrame);
    // With no horizontal scroll bar the label is kept to the viewport's width, so WrappingLabel
    // breaks long paths and the area only scrolls vertically.
    panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the area nor its viewport paints a background, so the backdrop shows through both.
    panel->setAutoFillBackground(false);
    panel->viewport()->setAutoFillBackground(false);
    // The label is created without a parent; setWidget below puts it into the viewport.
    auto* information = new WrappingLabel;
    information->setFont(uiFont(8.25));
    QPalette informationColours = information->palette();
    informationColours.setColor(QPalette::WindowText, Qt::white);
    information->setPalette(informationColours);
    information->setObjectName(QStringLiteral("Label1"));
    information->setToolTip(QStringLiteral("Selected File or Directory Information"));
    panel->setWidget(information);
    // A scroll area fills its widget's background; this one shows the window's picture.
    information->setAutoFillBackground(false);
    // Label1 is the WrappingLabel itself, reached through its QLabel base.
    Label1 = information;

    Text1 = place(new SelectAllLineEdit(area), "Text1", twipsRect(6960, 3235, 4695, 300),
                  QStringLiteral("Type file or directory name to find it"));
    Text1->setFrame(false);
    Text1->setFont(uiFont(9, true));

    Command2 = place(commandButton(area, QStringLiteral("Find")), "Command2", twipsRect(11760, 3180, 975, 345),
                     QStringLiteral("Find in archive"));

    ListView1 = place(new QTreeWidget(area), "ListView1", twipsRect(4845, 3720, 6780, 4935),
                      QStringLiteral("Search results"));
    // One column with no root decoration makes the tree widget look like a flat list.
    ListView1->setColumnCount(1);
    ListView1->setHeaderLabels({QStringLiteral("Results")});
    ListView1->setRootIsDecorated(false);
    // Uniform row heights let the view size its rows without measuring each one, which matters for
    // long result lists.
    ListView1->setUniformRowHeights(true);
    // The one column is as wide as the list itself.
    ListView1->header()->setStretchLastSection(true);

    // A thin progress bar holding a percentage from 0 to 100, with no text, starting empty.
    pb = place(new QProgressBar(area), "pb", twipsRect(4845, 8640, 6780, 135), QStringLiteral("Progress Bar"));
    pb->setTextVisible(false);
    pb->setRange(0, 100);
    pb->setValue(0);

    // Label3 gets an empty tooltip, so it shows none.
    Label3 = place(transparentLabel(area, QColor(0, 0, 192), uiFont(8.25, true)), "Label3",
                   twipsRect(4920, 8800, 6735, 255), QString());
    Label3->setText(QStringLiteral("Z.U.B: Orvandel"));
    Label3->setAlignment(Qt::AlignCenter);
}

// Builds the two menus on the menu bar and the two pop-ups, then fixes the window at its size
// hint. That hint includes the central widget only if buildControls has already run.
void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuAddNewDisk = menuEntry(mnuFile, "mnuAddNewDisk", QStringLiteral("Add New Disk"), QKeySequence(Qt::Key_F2));
    // Shift+F2 sits beside F2, the key for adding a mounted disk.
    mnuAddDiskImage = menuEntry(mnuFile, "mnuAddDiskImage", QStringLiteral("Add Disk Image..."),
                                QKeySequence(Qt::SHIFT | Qt::Key_F2));
    separator(mnuFile, "mnuLine1");
    mnuPrint = mnuFile->addMenu(QStringLiteral("Print"));
    mnuPrint->setObjectName(QStringLiteral("mnuPrint"));
    mnuPrintTree = menuEntry(mnuPrint, "mnuPrintTree", QStringLiteral("Tree View"),
                             QKeySequence(Qt::CTRL | Qt::Key_T));
    mnuPrintList = menuEntry(mnuPrint, "mnuPrintList", QStringLiteral("List View"),
                             QKeySequence(Qt::CTRL | Qt::Key_L));
    separator(mnuFile, "mnuLine2");
    mnuClearArchive = menuEntry(mnuFile, "mnuClearArchive", QStringLiteral("Clear Archive"));
    mnuResetArchive = menuEntry(mnuFile, "mnuResetArchive", QStringLiteral("Reset Archive"));
    mnuCompress = menuEntry(mnuFile, "mnuCompress", QStringLiteral("Compress DB"));
    separator(mnuFile, "mnuLine3");
    mnuExit = menuEntry(mnuFile, "mnuExit", QStringLiteral("&Exit"), QKeySequence(Qt::Key_F12));

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHowToUse = menuEntry(mnuHelp, "mnuHowToUse", QStringLiteral("Contents"), QKeySequence(Qt::Key_F1));
    separator(mnuHelp, "mnuLine4");
    mnuAbout = menuEntry(mnuHelp, "mnuAbout", QStringLiteral("About ZUB"));

    // Pop-ups: owned by the window, never added to the menu bar.
    mnuAddCd = new QMenu(QStringLiteral("mnuAddCD"), this);
    // The pop-ups have the window as their parent, so they are deleted with it; the titles given
    // to them are never shown.
    mnuAddCd->setObjectName(QStringLiteral("mnuAddCd"));
    mnuCancel = menuEntry(mnuAddCd, "mnuCancel", QStringLiteral("Cancel"));
    separator(mnuAddCd, "sep01");
    // A single drive entry is created here and kept as the first element of mnuDrive.
    mnuDrive.push_back(menuEntry(mnuAddCd, "mnuDrive", QStringLiteral("mnuDrive")));

    mnuCDOptions = new QMenu(QStringLiteral("mnuCDOptions"), this);
    mnuCDOptions->setObjectName(QStringLiteral("mnuCDOptions"));
    // Both information entries start with empty captions.
    mnuInfo2 = menuEntry(mnuCDOptions, "mnuInfo2", QString());
    mnuInfo = menuEntry(mnuCDOptions, "mnuInfo", QString());
    separator(mnuCDOptions, "fdshg");
    mnuEditLabel = menuEntry(mnuCDOptions, "mnuEditLabel", QStringLiteral("Edit Custom Label"));
    mnuRemCD = menuEntry(mnuCDOptions, "mnuRemCD", QStringLiteral("Remove disk info"));

    // The window itself is fixed: client area plus menu bar, no maximise.
    setFixedSize(sizeHint());
}

} // namespace orvandel
