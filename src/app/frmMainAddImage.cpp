// File > Add Disk Image...: a disk image added without mounting it.

#include "app/Prompter.h"
#include "app/frmMain.h"
#include "reader/ImageFile.h"
#include "reader/PathKind.h"

namespace orvandel {

void frmMain::mnuAddDiskImage_Click()
{
    // Nothing starts while another disk is being added.
    if (m_busy)
        return;
    const QString path = m_prompter->askOpenFile(
        this, QStringLiteral("Add Disk Image"),
        QStringLiteral("Disk images (*.iso *.img *.udf *.bin *.ISO *.IMG *.UDF *.BIN);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    addDiskImage(path);
}

void frmMain::addDiskImage(const QString& imagePath)
{
    // The check is repeated because addGivenPath calls this directly, not only through the menu.
    if (m_busy)
        return;
    setBusy(true);
    DiskImageOpening opening = openRegularDiskImage(imagePath);
    // On failure the reason is shown and the busy state is cleared before returning, so the window
    // accepts commands again.
    if (!opening.image) {
        m_prompter->inform(this, opening.error, Prompter::Icon::Exclamation);
        setBusy(false);
        return;
    }
    addDisk(opening.image->identity.serial, opening.image->identity.label, opening.image->source);
    setBusy(false);
}

} // namespace orvandel
