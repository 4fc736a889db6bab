#include "ui/main/HelpCommands.h"

#include "core/catalogue/CatalogueLocation.h"
#include "core/text/PagePaths.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/kit/PageOpener.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

namespace orvandel {

HelpCommands::HelpCommands(PageOpener* opener, QString programDirectory)
    : m_opener(opener), m_programDirectory(std::move(programDirectory))
{
    if (!m_opener) {
        m_ownOpener = std::make_unique<DesktopPageOpener>();
        m_opener = m_ownOpener.get();
    }
}

HelpCommands::~HelpCommands()
{
    delete m_about.data();
}

QString HelpCommands::programDirectory() const
{
    // Asked late rather than stored: the application object may not exist
    // yet when the commands are made.
    return m_programDirectory.isEmpty() ? shippedFilesDirectory(QCoreApplication::applicationDirPath())
                                        : m_programDirectory;
}

bool HelpCommands::openHelpPage()
{
    return m_opener->openPage(helpPagePath(programDirectory()));
}

QString HelpCommands::helpPageLocation() const
{
    return QDir::toNativeSeparators(helpPagePath(programDirectory()));
}

frmAbout* HelpCommands::aboutBox() const
{
    // A box that has been closed is only waiting for its deferred deletion.
    return m_about && m_about->isVisible() ? m_about.data() : nullptr;
}

void HelpCommands::showAbout()
{
    // A closed box deletes itself; until then it must not be shown again.
    if (!aboutBox())
        m_about = new frmAbout(*m_opener, programDirectory());
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

} // namespace orvandel
