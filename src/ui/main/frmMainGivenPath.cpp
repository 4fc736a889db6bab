// A disk image or a folder named on the command line ("Open with" from a
// file manager), added once the window is up.

#include "ui/kit/Prompter.h"
#include "ui/kit/WhenExposed.h"
#include "ui/main/frmMain.h"

#include <QFileInfo>

namespace orvandel {

void frmMain::addGivenPathWhenShown(const QString& path)
{
    // The work opens dialogs over the window, and a window not yet drawn
    // stays undrawn behind them: its large views are frozen while busy.
    runWhenExposed(*this, [this, path] { addGivenPath(path); });
}

void frmMain::addGivenPath(const QString& path)
{
    if (isBusy())
        return;
    const QFileInfo given(path);
    if (!given.exists()) {
        m_prompter->inform(this, tr("%1 cannot be found, so nothing was added.").arg(path),
                           Prompter::Icon::Exclamation);
        return;
    }
    if (given.isDir())
        addDriveOrFolder(path);
    else
        addDiskImage(path);
}

} // namespace orvandel
