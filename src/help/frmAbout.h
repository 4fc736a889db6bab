#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace orvandel {

class PageOpener;

// The About box: the program's name and version, a few words on it, and a
// Donate button that opens Donate.htm in the browser while the box stays
// open. It is modeless and has no owner, so the main window stays usable;
// it is deleted when it closes (OK, Enter, Escape or the window manager).
// Closing it never keeps the program running on its own.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    // opener must outlive the box; programDirectory is where Donate.htm lies.
    frmAbout(PageOpener& opener, QString programDirectory);

    QLabel* Image1 = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmdOK = nullptr;
    // The engraved separator: element 1 is the grey line above, element 0
    // the white line below it.
    std::array<QWidget*, 2> Line1{};
    QLabel* Label1 = nullptr;
    QPushButton* cmdSysInfo = nullptr;

private:
    void cmdSysInfo_Click();

    PageOpener& m_opener;
    QString m_programDirectory;
};

} // namespace orvandel
