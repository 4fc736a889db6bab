#pragma once

#include <QPointer>
#include <QString>

#include <memory>

namespace orvandel {

class PageOpener;
class frmAbout;

// The Help menu's commands. The main window keeps one of these for its whole
// run and calls it from Help > Contents (F1) and Help > About.
class HelpCommands {
public:
    // opener shows the pages; null means the desktop's default browser. It is
    // not owned and must outlive this object. programDirectory is where
    // help.htm and Donate.htm lie; empty means the running program's shipped
    // files (beside it, or in PREFIX/share/orvandel when installed).
    explicit HelpCommands(PageOpener* opener = nullptr, QString programDirectory = {});
    // Closes an About box that is still open, so it never outlives its owner.
    ~HelpCommands();
    HelpCommands(const HelpCommands&) = delete;
    HelpCommands& operator=(const HelpCommands&) = delete;

    // Help > Contents: hands help.htm to the opener and returns at once.
    // False when the opener could not start a viewer.
    bool openHelpPage();
    // Where help.htm lies, as the user would type it.
    QString helpPageLocation() const;
    // Help > About: shows the About box, modeless. While one is open, that
    // same box is brought to the front instead of opening a second.
    void showAbout();

    // The About box that is open now, or null.
    frmAbout* aboutBox() const;
    // The directory the pages are taken from.
    QString programDirectory() const;

private:
    std::unique_ptr<PageOpener> m_ownOpener;
    PageOpener* m_opener = nullptr;
    QString m_programDirectory;
    QPointer<frmAbout> m_about;
};

} // namespace orvandel
