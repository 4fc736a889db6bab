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

    // The box's controls (their object names are the design's).
    QLabel* picture() const { return m_picture; }
    QLabel* title() const { return m_title; }
    QLabel* description() const { return m_description; }
    QLabel* welcomeText() const { return m_welcomeText; }
    QPushButton* okButton() const { return m_okButton; }
    // The engraved separator: element 1 is the grey line above, element 0
    // the white line below it.
    const std::array<QWidget*, 2>& separator() const { return m_separator; }
    QLabel* donateText() const { return m_donateText; }
    QPushButton* donateButton() const { return m_donateButton; }

private:
    void openDonatePage();

    QLabel* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_description = nullptr;
    QLabel* m_welcomeText = nullptr;
    QPushButton* m_okButton = nullptr;
    std::array<QWidget*, 2> m_separator{};
    QLabel* m_donateText = nullptr;
    QPushButton* m_donateButton = nullptr;

    PageOpener& m_opener;
    QString m_programDirectory;
};

} // namespace orvandel
