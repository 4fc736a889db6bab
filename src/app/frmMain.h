#pragma once

#include "archive/Catalogue.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace orvandel {

class DiskTree;
class Prompter;

// The main window: the disk tree, the information panel, the path box, the
// search box, the result list, the status line and the menus. It owns the
// catalogue connection for the whole run.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        QString archivePath;  // the catalogue to open (created when missing)
        QString templatePath; // the empty template a missing catalogue is made from
        Prompter* prompter = nullptr; // message boxes; null means real ones
    };

    explicit frmMain(Options options, QWidget* parent = nullptr);
    ~frmMain() override;

    // Rebuilds the root level of the tree: one collapsed node per disk in
    // ascending order of serial; every entry node is gone afterwards.
    void RefreshCDs();

    // The open catalogue, or null when it could not be opened at start-up.
    Catalogue* conn() const { return m_conn.get(); }
    // Why the catalogue could not be opened; empty when it is open.
    const QString& startupError() const { return m_startupError; }
    Prompter& prompter() const { return *m_prompter; }

    QString archivePath;

    // Controls, named as in the window's design.
    QLabel* Label2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* Command4 = nullptr;
    DiskTree* cds = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QProgressBar* pb = nullptr;
    QLabel* Label3 = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuAddNewDisk = nullptr;
    QMenu* mnuPrint = nullptr;
    QAction* mnuPrintTree = nullptr;
    QAction* mnuPrintList = nullptr;
    QAction* mnuClearArchive = nullptr;
    QAction* mnuResetArchive = nullptr;
    QAction* mnuCompress = nullptr;
    QAction* mnuExit = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHowToUse = nullptr;
    QAction* mnuAbout = nullptr;

    // Pop-up menus that never appear on the menu bar.
    QMenu* mnuAddCd = nullptr;
    QAction* mnuCancel = nullptr;
    QMenu* mnuCDOptions = nullptr;
    QAction* mnuInfo2 = nullptr;
    QAction* mnuInfo = nullptr;
    QAction* mnuEditLabel = nullptr;
    QAction* mnuRemCD = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void openCatalogue(const Options& options);
    void Command4_Click();

    std::unique_ptr<Prompter> m_ownPrompter;
    Prompter* m_prompter = nullptr;
    std::unique_ptr<Catalogue> m_conn;
    QString m_startupError;
    bool m_centred = false;
};

} // namespace orvandel
