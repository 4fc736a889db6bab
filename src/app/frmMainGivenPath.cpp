// A disk image or a volume named on the command line ("Open with" from a
// file manager), added once the window is up.

#include "app/InsideOptionsMenu.h"
#include "app/Prompter.h"
#include "app/frmMain.h"
#include "reader/DiskScan.h"
#include "reader/Module1d.h"

#include <QFileInfo>

namespace orvandel {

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
    if (!given.isDir()) {
        addDiskImage(path);
        return;
    }
    // The drive layer knows volumes by their root with a trailing separator.
    QString root = given.absoluteFilePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    const std::int32_t serial = m_drives->GetVolSerial(root);
    if (serial == 0) {
        const QString reason = m_drives->unreadableReason(root);
        m_prompter->inform(this,
                           reason.isEmpty()
                               ? tr("%1 is not the root of a mounted disk with a serial number, so it "
                                    "cannot be added.")
                                     .arg(path)
                               : tr("The disk at %1 cannot be added: %2.").arg(path, reason),
                           Prompter::Icon::Exclamation);
        return;
    }
    const BusyScope busy(m_busyState);
    addDisk(serial, m_drives->GetVolLabel(root),
            withInsides(directoryWalkSource(root), root, rememberedInsideOptions()));
}

} // namespace orvandel
